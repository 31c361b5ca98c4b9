#include "legendtable.h"

#include "keymap/keytable.h"
#include "keymap/zonelist.h"
#include "platform/utf8.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace layout {

namespace {

int code(std::string_view name)
{
    const std::optional<int> found = keymap::keyCodeByName(name);
    if (!found)
        throw std::logic_error("no key " + std::string(name));
    return *found;
}

// Legends (normalised) that name one key, alone or read together as one text.
const std::map<std::string, int> &singleLegends()
{
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> t;
        for (char c = 'a'; c <= 'z'; ++c)
            t[std::string(1, c)] = code(std::string("KBD_") + c);
        for (int f = 1; f <= 12; ++f)
            t["f" + std::to_string(f)] = code("KBD_f" + std::to_string(f));
        const std::pair<const char *, const char *> words[] = {
            {"esc", "KBD_esc"},
            {"escape", "KBD_esc"},
            {"tab", "KBD_tab"},
            {"caps lock", "KBD_capslock"},
            {"capslock", "KBD_capslock"},
            {"caps", "KBD_capslock"},
            {"backspace", "KBD_backspace"},
            {"back space", "KBD_backspace"},
            {"bksp", "KBD_backspace"},
            {"bkspc", "KBD_backspace"},
            {"space", "KBD_space"},
            {"spacebar", "KBD_space"},
            {"space bar", "KBD_space"},
            {"insert", "KBD_insert"},
            {"ins", "KBD_insert"},
            {"delete", "KBD_delete"},
            {"del", "KBD_delete"},
            {"home", "KBD_home"},
            {"end", "KBD_end"},
            {"pgup", "KBD_pageup"},
            {"pg up", "KBD_pageup"},
            {"page up", "KBD_pageup"},
            {"pageup", "KBD_pageup"},
            {"pgdn", "KBD_pagedown"},
            {"pg dn", "KBD_pagedown"},
            {"pgdown", "KBD_pagedown"},
            {"page down", "KBD_pagedown"},
            {"pagedown", "KBD_pagedown"},
            {"num lock", "KBD_numlock"},
            {"numlock", "KBD_numlock"},
            {"num lk", "KBD_numlock"},
            {"numlk", "KBD_numlock"},
            {"num", "KBD_numlock"},
            {"scroll lock", "KBD_scrolllock"},
            {"scrolllock", "KBD_scrolllock"},
            {"scroll", "KBD_scrolllock"},
            {"scr lk", "KBD_scrolllock"},
            {"scrlk", "KBD_scrolllock"},
            {"\xE2\x86\x91", "KBD_up"}, // ↑
            {"\xE2\x86\x93", "KBD_down"}, // ↓
            {"\xE2\x86\x90", "KBD_left"}, // ←
            {"\xE2\x86\x92", "KBD_right"}, // →
            {"up", "KBD_up"},
            {"down", "KBD_down"},
            {"left", "KBD_left"},
            {"right", "KBD_right"},
            {"left shift", "KBD_leftshift"},
            {"right shift", "KBD_rightshift"},
            {"left ctrl", "KBD_leftctrl"},
            {"right ctrl", "KBD_rightctrl"},
            {"left alt", "KBD_leftalt"},
            {"right alt", "KBD_rightalt"},
            {"altgr", "KBD_rightalt"},
            {"alt gr", "KBD_rightalt"},
            {"`", "KBD_grave"},
            {"=", "KBD_equals"},
            {"\\", "KBD_backslash"},
            {"[", "KBD_leftbracket"},
            {"]", "KBD_rightbracket"},
            {";", "KBD_semicolon"},
            {"'", "KBD_quote"},
            {",", "KBD_comma"},
        };
        for (const auto &[legend, name] : words)
            t[legend] = code(name);
        return t;
    }();
    return table;
}

// Two legends a key carries together, as "a\nb" with the two in byte order.
std::string pairKey(std::string a, std::string b)
{
    if (b < a)
        std::swap(a, b);
    return a + '\n' + b;
}

const std::map<std::string, int> &pairedLegends()
{
    static const std::map<std::string, int> table = [] {
        std::map<std::string, int> t;
        // The main block's shifted pairs (a US board's).
        const char *shifted[][3] = {
            {"~", "`", "KBD_grave"},
            {"!", "1", "KBD_1"},
            {"@", "2", "KBD_2"},
            {"#", "3", "KBD_3"},
            {"$", "4", "KBD_4"},
            {"%", "5", "KBD_5"},
            {"^", "6", "KBD_6"},
            {"&", "7", "KBD_7"},
            {"*", "8", "KBD_8"},
            {"(", "9", "KBD_9"},
            {")", "0", "KBD_0"},
            {"_", "-", "KBD_minus"},
            {"+", "=", "KBD_equals"},
            {"{", "[", "KBD_leftbracket"},
            {"}", "]", "KBD_rightbracket"},
            {"|", "\\", "KBD_backslash"},
            {":", ";", "KBD_semicolon"},
            {"\"", "'", "KBD_quote"},
            {"<", ",", "KBD_comma"},
            {">", ".", "KBD_period"},
            {"?", "/", "KBD_slash"},
            // A UK board's: the ISO key beside Enter sits where a US board has its backslash.
            {"\"", "2", "KBD_2"},
            {"\xC2\xA3", "3", "KBD_3"},
            {"\xC2\xAC", "`", "KBD_grave"},
            {"@", "'", "KBD_quote"},
            {"~", "#", "KBD_backslash"},
            // The keypad's second legends.
            {"7", "home", "KBD_kp7"},
            {"8", "\xE2\x86\x91", "KBD_kp8"},
            {"9", "pgup", "KBD_kp9"},
            {"9", "pg up", "KBD_kp9"},
            {"9", "page up", "KBD_kp9"},
            {"4", "\xE2\x86\x90", "KBD_kp4"},
            {"6", "\xE2\x86\x92", "KBD_kp6"},
            {"1", "end", "KBD_kp1"},
            {"2", "\xE2\x86\x93", "KBD_kp2"},
            {"3", "pgdn", "KBD_kp3"},
            {"3", "pg dn", "KBD_kp3"},
            {"3", "page down", "KBD_kp3"},
            {"0", "ins", "KBD_kp0"},
            {"0", "insert", "KBD_kp0"},
            {".", "del", "KBD_kpperiod"},
            {".", "delete", "KBD_kpperiod"},
            {"8", "up", "KBD_kp8"},
            {"2", "down", "KBD_kp2"},
            {"4", "left", "KBD_kp4"},
            {"6", "right", "KBD_kp6"},
        };
        for (const auto &entry : shifted)
            t[pairKey(entry[0], entry[1])] = code(entry[2]);
        return t;
    }();
    return table;
}

const std::map<std::string, TwinKeys> &twinLegends()
{
    static const std::map<std::string, TwinKeys> table = [] {
        std::map<std::string, TwinKeys> t;
        for (int digit = 0; digit <= 9; ++digit) {
            const std::string d = std::to_string(digit);
            t[d] = {code("KBD_" + d), code("KBD_kp" + d)};
        }
        const char *twins[][3] = {
            {"/", "KBD_slash", "KBD_kpslash"},         {"*", "KBD_8", "KBD_kpmultiply"},
            {"-", "KBD_minus", "KBD_kpminus"},         {"+", "KBD_equals", "KBD_kpplus"},
            {".", "KBD_period", "KBD_kpperiod"},       {"enter", "KBD_enter", "KBD_kpenter"},
            {"return", "KBD_enter", "KBD_kpenter"},    {"shift", "KBD_leftshift", "KBD_rightshift"},
            {"ctrl", "KBD_leftctrl", "KBD_rightctrl"}, {"control", "KBD_leftctrl", "KBD_rightctrl"},
            {"alt", "KBD_leftalt", "KBD_rightalt"},
        };
        for (const auto &entry : twins)
            t[entry[0]] = {code(entry[1]), code(entry[2])};
        return t;
    }();
    return table;
}

// The references that layouts use for what a plain keyboard font lacks.
const std::map<std::string, std::string> &characterReferences()
{
    static const std::map<std::string, std::string> table = {
        {"amp", "&"},
        {"lt", "<"},
        {"gt", ">"},
        {"quot", "\""},
        {"apos", "'"},
        {"nbsp", " "},
        {"uarr", "\xE2\x86\x91"},
        {"darr", "\xE2\x86\x93"},
        {"larr", "\xE2\x86\x90"},
        {"rarr", "\xE2\x86\x92"},
    };
    return table;
}

} // namespace

std::string displayText(std::string_view legend)
{
    std::string text;
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const char c = legend[i];
        if (c == '<') {
            // A tag: <br> breaks a line, any other only styles the text.
            const std::size_t end = legend.find('>', i);
            if (end != std::string_view::npos) {
                std::string tag(legend.substr(i + 1, end - i - 1));
                std::transform(tag.begin(), tag.end(), tag.begin(),
                               [](char t) { return (t >= 'A' && t <= 'Z') ? char(t + 32) : t; });
                if (tag.rfind("br", 0) == 0)
                    text += ' ';
                i = end;
                continue;
            }
        } else if (c == '&') {
            const std::size_t end = legend.find(';', i);
            if (end != std::string_view::npos && end - i <= 10) {
                const std::string name(legend.substr(i + 1, end - i - 1));
                std::string replacement;
                if (name.size() > 1 && name[0] == '#') {
                    const bool hex = name[1] == 'x' || name[1] == 'X';
                    char32_t value = 0;
                    bool ok = name.size() > (hex ? 2u : 1u);
                    for (std::size_t k = hex ? 2 : 1; ok && k < name.size(); ++k) {
                        const char d = name[k];
                        int digit = d >= '0' && d <= '9'  ? d - '0'
                            : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                            : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                          : -1;
                        ok = digit >= 0;
                        value = value * (hex ? 16 : 10) + char32_t(digit);
                    }
                    if (ok && value > 0 && value <= 0x10FFFF
                        && !(value >= 0xD800 && value <= 0xDFFF))
                        replacement = platform::encodeUtf8(std::u32string(1, value));
                } else if (const auto found = characterReferences().find(name);
                           found != characterReferences().end()) {
                    replacement = found->second;
                }
                if (!replacement.empty()) {
                    text += replacement;
                    i = end;
                    continue;
                }
            }
        }
        text += c;
    }

    std::string shown;
    bool space = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !shown.empty();
            continue;
        }
        if (space)
            shown += ' ';
        space = false;
        shown += c;
    }
    return shown;
}

std::string normalizeLegend(std::string_view legend)
{
    std::string normalized = displayText(legend);
    for (char &c : normalized) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return normalized;
}

std::optional<int> keyNamedBy(const std::vector<std::string> &legends)
{
    if (legends.empty())
        return std::nullopt;
    std::string joined;
    for (const std::string &legend : legends)
        joined += (joined.empty() ? "" : " ") + legend;
    if (const auto found = singleLegends().find(joined); found != singleLegends().end())
        return found->second;
    if (legends.size() == 2) {
        const auto found = pairedLegends().find(pairKey(legends[0], legends[1]));
        if (found != pairedLegends().end())
            return found->second;
    }
    return std::nullopt;
}

std::optional<TwinKeys> twinKeysOf(const std::string &legend)
{
    const auto found = twinLegends().find(legend);
    if (found == twinLegends().end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> abbreviationOf(std::string_view legend)
{
    static const std::map<std::string, std::string> table = {
        {"backspace", "Bksp"},
        {"back space", "Bksp"},
        {"caps lock", "Caps"},
        {"capslock", "Caps"},
        {"page up", "PgUp"},
        {"page down", "PgDn"},
        {"pgup", "PU"},
        {"pgdn", "PD"},
        {"insert", "Ins"},
        {"delete", "Del"},
        {"escape", "Esc"},
        {"num lock", "Num"},
        {"numlock", "Num"},
        {"scroll lock", "ScrLk"},
        {"scrolllock", "ScrLk"},
        {"scrlk", "SL"},
        {"print screen", "PrtSc"},
        {"prtsc", "PS"},
        {"enter", "Ent"},
        {"return", "Ret"},
        {"shift", "Shft"},
        {"control", "Ctrl"},
        {"ctrl", "Ct"},
        {"home", "Hm"},
        {"pause", "Pse"},
        {"break", "Brk"},
        {"space", "Spc"},
        {"spacebar", "Space"},
        {"menu", "Mnu"},
        {"tab", "Tb"},
    };
    const auto found = table.find(normalizeLegend(legend));
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

bool isModifier(int keyCode)
{
    static const int first = code("KBD_leftalt"), last = code("KBD_rightshift");
    return keyCode >= first && keyCode <= last;
}

} // namespace layout
