#include "keytable.h"

#include "platform/errors.h"

#include <algorithm>
#include <functional>
#include <map>

namespace keymap {

namespace {

// Names of the keyboard keys, codes 1 to 99; their entry texts are built from these.
// clang-format off
constexpr const char *KeyNames[LastKeyEntry] = {
    /*  1 */ "KBD_1", "KBD_2", "KBD_3", "KBD_4", "KBD_5", "KBD_6", "KBD_7", "KBD_8", "KBD_9", "KBD_0",
    /* 11 */ "KBD_q", "KBD_w", "KBD_e", "KBD_r", "KBD_t", "KBD_y", "KBD_u", "KBD_i", "KBD_o", "KBD_p",
    /* 21 */ "KBD_a", "KBD_s", "KBD_d", "KBD_f", "KBD_g", "KBD_h", "KBD_j", "KBD_k", "KBD_l",
    /* 30 */ "KBD_z", "KBD_x", "KBD_c", "KBD_v", "KBD_b", "KBD_n", "KBD_m",
    /* 37 */ "KBD_f1", "KBD_f2", "KBD_f3", "KBD_f4", "KBD_f5", "KBD_f6", "KBD_f7", "KBD_f8",
             "KBD_f9", "KBD_f10", "KBD_f11", "KBD_f12",
    /* 49 */ "KBD_esc", "KBD_tab", "KBD_backspace", "KBD_enter", "KBD_space",
    /* 54 */ "KBD_leftalt", "KBD_rightalt", "KBD_leftctrl", "KBD_rightctrl", "KBD_leftshift",
             "KBD_rightshift",
    /* 60 */ "KBD_capslock", "KBD_scrolllock", "KBD_numlock",
    /* 63 */ "KBD_grave", "KBD_minus", "KBD_equals", "KBD_backslash", "KBD_leftbracket",
             "KBD_rightbracket", "KBD_semicolon", "KBD_quote", "KBD_period", "KBD_comma",
             "KBD_slash",
    /* 74 */ "KBD_insert", "KBD_home", "KBD_pageup", "KBD_delete", "KBD_end", "KBD_pagedown",
    /* 80 */ "KBD_left", "KBD_up", "KBD_down", "KBD_right",
    /* 84 */ "KBD_kp1", "KBD_kp2", "KBD_kp3", "KBD_kp4", "KBD_kp5", "KBD_kp6", "KBD_kp7",
             "KBD_kp8", "KBD_kp9", "KBD_kp0",
    /* 94 */ "KBD_kpslash", "KBD_kpmultiply", "KBD_kpminus", "KBD_kpplus", "KBD_kpenter",
             "KBD_kpperiod",
};

// The placeholder that ends the keys, and the emulator actions, codes 100 to 112.
constexpr const char *ActionEntries[KeyCount - LastKeyEntry - 1] = {
    "KBD_LAST //Dummy - don't use",
    "KBD_CCI //cpu cycles inc",
    "KBD_CCD //cpu cycles dec",
    "KBD_IFS //frameskip inc",
    "KBD_DFS //frameskip dec",
    "KBD_RMC //mouse right button click",
    "KBD_MNC //mouse noclick mode",
    "KBD_NT //next toolbar",
    "KBD_PT //previous toolbar",
    "KBD_EXIT //exit tovrik",
    "KBD_LMC //left mouse click",
    "KBD_SC //scrollbar",
    "KBD_MMC //middle mouse click",
};
// clang-format on

// A key entry is its name padded with spaces to 17 characters, then its code, so that the codes
// line up in one column in a fixed-pitch list.
constexpr std::size_t KeyNameColumn = 17;

std::array<std::string, KeyCount> buildTable()
{
    std::array<std::string, KeyCount> table;
    table[0] = "None";
    for (int code = 1; code <= LastKeyEntry; ++code) {
        std::string text = KeyNames[code - 1];
        text.resize(KeyNameColumn, ' ');
        table[code] = text + std::to_string(code);
    }
    for (int code = PlaceholderCode; code < KeyCount; ++code)
        table[code] = ActionEntries[code - PlaceholderCode];
    return table;
}

} // namespace

const std::array<std::string, KeyCount> &keyTable()
{
    static const std::array<std::string, KeyCount> table = buildTable();
    return table;
}

const std::string &keyEntryText(int code)
{
    if (!hasKeyEntry(code))
        throw platform::ListIndexError(code);
    return keyTable()[static_cast<std::size_t>(code)];
}

std::string keyName(int code)
{
    if (code == 0)
        return "None";
    if (!hasKeyEntry(code))
        return "code " + std::to_string(code);
    const std::string &text = keyEntryText(code);
    const auto end = code < PlaceholderCode ? text.find(' ') : text.find(" //");
    return text.substr(0, end);
}

namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

// The edits (a letter put in, taken out or changed) that make `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

constexpr std::string_view NamePrefix = "kbd_";

} // namespace

std::optional<int> keyCodeByName(std::string_view name)
{
    static const std::map<std::string, int, std::less<>> codes = [] {
        std::map<std::string, int, std::less<>> byName;
        for (int code = 0; code < KeyCount; ++code)
            byName.emplace(lowered(keyName(code)), code);
        return byName;
    }();
    // No key's name is longer; a longer text is none of them, however it is spelled.
    if (name.size() > 32)
        return std::nullopt;
    const auto found = codes.find(lowered(name));
    if (found == codes.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> nearestKeyNames(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return {};
    const std::string wanted = lowered(name);
    // A name written with the prefix is compared with the other names whole; one without it
    // with their names after the prefix ("esc" with "KBD_esc").
    const bool prefixed = wanted.compare(0, NamePrefix.size(), NamePrefix) == 0;
    const std::string_view bare = std::string_view(wanted).substr(prefixed ? NamePrefix.size() : 0);
    // A third of the letters may be wrong, at least one and at most three.
    const std::size_t allowed = std::clamp<std::size_t>(bare.size() / 3, 1, 3);
    std::vector<std::pair<std::size_t, int>> close;
    for (int code = 0; code < KeyCount; ++code) {
        const std::string candidate = lowered(keyName(code));
        const bool candidatePrefixed = candidate.compare(0, NamePrefix.size(), NamePrefix) == 0;
        if (prefixed && !candidatePrefixed)
            continue;
        const std::string_view candidateBare
            = std::string_view(candidate).substr(candidatePrefixed ? NamePrefix.size() : 0);
        // One name inside the other ("esc" in "escape", "shift" in "leftshift") is as close as
        // one wrong letter.
        const bool inside = std::min(bare.size(), candidateBare.size()) >= 3
            && (bare.find(candidateBare) != std::string_view::npos
                || candidateBare.find(bare) != std::string_view::npos);
        const std::size_t distance
            = std::min(editDistance(bare, candidateBare), inside ? std::size_t(1) : bare.size());
        if (distance <= allowed)
            close.emplace_back(distance, code);
    }
    std::stable_sort(close.begin(), close.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < close.size() && i < 3 && close[i].first == close[0].first; ++i)
        names.push_back(keyName(close[i].second));
    return names;
}

} // namespace keymap
