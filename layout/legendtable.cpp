/*
 * Works out which key a legend means, from the text in a layout file to a key code. Legends are
 * first cleaned of markup and lowered in case; the tables and the lookups expect that normalised
 * form. A single legend is tried whole, then as a side with a key, then word by word, while two
 * legends on one key have a table of their own. The answer can be one key, a pair of twins still
 * to be told apart, a key without an entry, several keys, or nothing. The tables are built on
 * first use and then shared.
 */
#include "legendtable.h"

#include "characterreferences.h"

#include "keymap/keytable.h"
#include "platform/utf8.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace layout {

namespace {

// For names written in this code, not for names from a user: a name the key list lacks is a
// programming error. It throws while a table is being filled, so a misspelt name shows at the
// first lookup, whichever legend was asked for.
int code(std::string_view name)
{
    const std::optional<int> found = keymap::keyCodeByName(name);
    if (!found)
        throw std::logic_error("no key " + std::string(name));
    return *found;
}

LegendMeaning keyMeaning(int keyCode)
{
    return {LegendMeaning::Key, keyCode, 0, false};
}

// Legends (normalised) that name one key, or one of two twins, or a key without an entry.
const std::map<std::string, LegendMeaning> &legendTable()
{
    // The keys must be in the form normalizeLegend produces: lower case ASCII, single spaces,
    // symbols as UTF-8. An entry with a capital letter would not be found by a normalised legend.
    // Filling by assignment means that a legend listed twice keeps the later meaning.
    static const std::map<std::string, LegendMeaning> table = [] {
        std::map<std::string, LegendMeaning> t;
        for (char c = 'a'; c <= 'z'; ++c)
            t[std::string(1, c)] = keyMeaning(code(std::string("KBD_") + c));
        for (int f = 1; f <= 12; ++f)
            t["f" + std::to_string(f)] = keyMeaning(code("KBD_f" + std::to_string(f)));
        const std::pair<const char *, const char *> keys[] = {
            {"esc", "KBD_esc"},
            {"escape", "KBD_esc"},
            {"\xE2\x8E\x8B", "KBD_esc"}, // ⎋
            {"tab", "KBD_tab"},
            {"\xE2\x87\xA5", "KBD_tab"}, // ⇥
            {"\xE2\x87\xA4", "KBD_tab"}, // ⇤
            {"\xE2\x86\xB9", "KBD_tab"}, // ↹
            {"caps lock", "KBD_capslock"},
            {"capslock", "KBD_capslock"},
            {"caps", "KBD_capslock"},
            {"caps lk", "KBD_capslock"},
            {"\xE2\x87\xAA", "KBD_capslock"}, // ⇪
            {"backspace", "KBD_backspace"},
            {"back space", "KBD_backspace"},
            {"bksp", "KBD_backspace"},
            {"bkspc", "KBD_backspace"},
            {"bkspace", "KBD_backspace"},
            {"\xE2\x8C\xAB", "KBD_backspace"}, // ⌫
            {"space", "KBD_space"},
            {"spacebar", "KBD_space"},
            {"space bar", "KBD_space"},
            {"spc", "KBD_space"},
            {"\xE2\x90\xA3", "KBD_space"}, // ␣
            {"insert", "KBD_insert"},
            {"ins", "KBD_insert"},
            {"delete", "KBD_delete"},
            {"del", "KBD_delete"},
            {"\xE2\x8C\xA6", "KBD_delete"}, // ⌦
            {"home", "KBD_home"},
            {"hm", "KBD_home"},
            {"\xE2\x87\xB1", "KBD_home"}, // ⇱
            {"end", "KBD_end"},
            {"\xE2\x87\xB2", "KBD_end"}, // ⇲
            {"pgup", "KBD_pageup"},
            {"pg up", "KBD_pageup"},
            {"page up", "KBD_pageup"},
            {"pageup", "KBD_pageup"},
            {"\xE2\x87\x9E", "KBD_pageup"}, // ⇞
            {"pgdn", "KBD_pagedown"},
            {"pg dn", "KBD_pagedown"},
            {"pgdown", "KBD_pagedown"},
            {"pg down", "KBD_pagedown"},
            {"page down", "KBD_pagedown"},
            {"page dn", "KBD_pagedown"},
            {"pagedown", "KBD_pagedown"},
            {"\xE2\x87\x9F", "KBD_pagedown"}, // ⇟
            {"num lock", "KBD_numlock"},
            {"numlock", "KBD_numlock"},
            {"num lk", "KBD_numlock"},
            {"numlk", "KBD_numlock"},
            {"num", "KBD_numlock"},
            {"nmlk", "KBD_numlock"},
            {"\xE2\x87\xAD", "KBD_numlock"}, // ⇭
            {"scroll lock", "KBD_scrolllock"},
            {"scrolllock", "KBD_scrolllock"},
            {"scroll", "KBD_scrolllock"},
            {"scr lk", "KBD_scrolllock"},
            {"scrlk", "KBD_scrolllock"},
            {"slck", "KBD_scrolllock"},
            {"up", "KBD_up"},
            {"down", "KBD_down"},
            {"left", "KBD_left"},
            {"right", "KBD_right"},
            {"\xE2\x86\x91", "KBD_up"}, // ↑
            {"\xE2\x86\x93", "KBD_down"}, // ↓
            {"\xE2\x86\x90", "KBD_left"}, // ←
            {"\xE2\x86\x92", "KBD_right"}, // →
            {"\xE2\x87\x91", "KBD_up"}, // ⇑
            {"\xE2\x87\x93", "KBD_down"}, // ⇓
            {"\xE2\x87\x90", "KBD_left"}, // ⇐
            {"\xE2\x87\x92", "KBD_right"}, // ⇒
            {"\xE2\x96\xB2", "KBD_up"}, // ▲
            {"\xE2\x96\xBC", "KBD_down"}, // ▼
            {"\xE2\x97\x80", "KBD_left"}, // ◀
            {"\xE2\x96\xB6", "KBD_right"}, // ▶
            {"\xE2\xAC\x86", "KBD_up"}, // ⬆
            {"\xE2\xAC\x87", "KBD_down"}, // ⬇
            {"\xE2\xAC\x85", "KBD_left"}, // ⬅
            {"\xE2\x9E\xA1", "KBD_right"}, // ➡
            {"left shift", "KBD_leftshift"},
            {"lshift", "KBD_leftshift"},
            {"right shift", "KBD_rightshift"},
            {"rshift", "KBD_rightshift"},
            {"left ctrl", "KBD_leftctrl"},
            {"lctrl", "KBD_leftctrl"},
            {"right ctrl", "KBD_rightctrl"},
            {"rctrl", "KBD_rightctrl"},
            {"left alt", "KBD_leftalt"},
            {"lalt", "KBD_leftalt"},
            {"right alt", "KBD_rightalt"},
            {"ralt", "KBD_rightalt"},
            {"altgr", "KBD_rightalt"},
            {"alt gr", "KBD_rightalt"},
            {"alt graph", "KBD_rightalt"},
            {"`", "KBD_grave"},
            {"=", "KBD_equals"},
            {"\\", "KBD_backslash"},
            {"[", "KBD_leftbracket"},
            {"]", "KBD_rightbracket"},
            {";", "KBD_semicolon"},
            {"'", "KBD_quote"},
        };
        for (const auto &[legend, name] : keys)
            t[legend] = keyMeaning(code(name));

        // Twins: the main block's key and the keypad's, or the left key and the right.
        const char *twins[][3] = {
            {"/", "KBD_slash", "KBD_kpslash"},
            {"*", "KBD_8", "KBD_kpmultiply"},
            {"-", "KBD_minus", "KBD_kpminus"},
            {"+", "KBD_equals", "KBD_kpplus"},
            {".", "KBD_period", "KBD_kpperiod"},
            // A keypad's decimal key where a comma is the decimal sign.
            {",", "KBD_comma", "KBD_kpperiod"},
            {"enter", "KBD_enter", "KBD_kpenter"},
            {"return", "KBD_enter", "KBD_kpenter"},
            {"ent", "KBD_enter", "KBD_kpenter"},
            {"ret", "KBD_enter", "KBD_kpenter"},
            {"\xE2\x8F\x8E", "KBD_enter", "KBD_kpenter"}, // ⏎
            {"\xE2\x86\xB5", "KBD_enter", "KBD_kpenter"}, // ↵
            {"\xE2\x86\xB2", "KBD_enter", "KBD_kpenter"}, // ↲
            {"\xE2\x86\xA9", "KBD_enter", "KBD_kpenter"}, // ↩
            {"\xE2\x8C\xA4", "KBD_enter", "KBD_kpenter"}, // ⌤
        };
        // A digit alone does not say which block it belongs to, so "7" carries both KBD_7 and
        // KBD_kp7, the main block's key first. A second legend on the key can settle it through
        // pairedLegends.
        for (int digit = 0; digit <= 9; ++digit) {
            const std::string d = std::to_string(digit);
            t[d] = {LegendMeaning::Twin, code("KBD_" + d), code("KBD_kp" + d), false};
        }
        for (const auto &entry : twins)
            t[entry[0]] = {LegendMeaning::Twin, code(entry[1]), code(entry[2]), false};
        // These twins differ by side, and the last field says so. Only they accept a side written
        // in front: meaningOf turns "right ⇧" into KBD_rightshift, but does not treat "right
        // enter" as the second of the Enter twins.
        const char *sided[][3] = {
            {"shift", "KBD_leftshift", "KBD_rightshift"},
            {"shft", "KBD_leftshift", "KBD_rightshift"},
            {"\xE2\x87\xA7", "KBD_leftshift", "KBD_rightshift"}, // ⇧
            {"ctrl", "KBD_leftctrl", "KBD_rightctrl"},
            {"control", "KBD_leftctrl", "KBD_rightctrl"},
            {"ctl", "KBD_leftctrl", "KBD_rightctrl"},
            {"\xE2\x8C\x83", "KBD_leftctrl", "KBD_rightctrl"}, // ⌃
            {"alt", "KBD_leftalt", "KBD_rightalt"},
            {"option", "KBD_leftalt", "KBD_rightalt"},
            {"opt", "KBD_leftalt", "KBD_rightalt"},
            {"\xE2\x8C\xA5", "KBD_leftalt", "KBD_rightalt"}, // ⌥
        };
        for (const auto &entry : sided)
            t[entry[0]] = {LegendMeaning::Twin, code(entry[1]), code(entry[2]), true};

        // Keys a keyboard has and the key list does not.
        const char *noEntry[] = {
            "print screen", "printscreen",  "print scrn",
            "prtsc",        "prt sc",       "prtscn",
            "prt scn",      "prtscr",       "prt scr",
            "prnt scrn",    "psc",          "print",
            "sysrq",        "sys rq",       "pause",
            "break",        "pause break",  "win",
            "windows",      "super",        "gui",
            "meta",         "hyper",        "cmd",
            "command",      "\xE2\x8C\x98", /* ⌘ */ "\xE2\x9D\x96", /* ❖ */
            "menu",         "app",          "apps",
            "application",  "fn",           "compose",
            "mute",         "play",         "stop",
            "next",         "prev",         "eject",
            "power",        "sleep",        "wake",
            "clear",
        };
        // They are listed so that a known key without a code can be told from a legend nobody
        // recognises. All of them share one equal value, which agreement relies on to merge them.
        for (const char *legend : noEntry)
            t[legend] = {LegendMeaning::NoEntry, 0, 0, false};
        // F1 to F12 have codes and were entered above; F13 to F24 are known by name only.
        for (int f = 13; f <= 24; ++f)
            t["f" + std::to_string(f)] = {LegendMeaning::NoEntry, 0, 0, false};
        return t;
    }();
    return table;
}

// Two legends a key carries together, as "a\nb" with the two in byte order.
std::string pairKey(std::string a, std::string b)
{
    // Sorting makes the order of the two legends irrelevant: "8" with "*" and "*" with "8" both
    // give "*\n8". The line break cannot occur inside a normalised legend, since displayText turns
    // it into a space, so two different pairs cannot run together into one key.
    if (b < a)
        std::swap(a, b);
    return a + '\n' + b;
}

const std::map<std::string, int> &pairedLegends()
{
    // A pair decides what one legend leaves open: "8" alone is a twin, with "*" it is KBD_8, and
    // with "up" it is KBD_kp8. The same sign may stand in several pairs, as "@" does with "2" and
    // with "'", so the boards of different countries can share the table as long as no whole pair
    // clashes.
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
            {",", "del", "KBD_kpperiod"},
            {"8", "up", "KBD_kp8"},
            {"2", "down", "KBD_kp2"},
            {"4", "left", "KBD_kp4"},
            {"6", "right", "KBD_kp6"},
        };
        // pairKey sorts here as well as in the lookup, so the rows above may name their two
        // legends in either order.
        for (const auto &entry : shifted)
            t[pairKey(entry[0], entry[1])] = code(entry[2]);
        return t;
    }();
    return table;
}

// Exact match only; the caller normalises first.
std::optional<LegendMeaning> lookUp(const std::string &legend)
{
    const auto found = legendTable().find(legend);
    if (found == legendTable().end())
        return std::nullopt;
    return found->second;
}

// The words of a legend: apart by spaces, and a symbol apart from the letters beside it
// ("⇧shift": "⇧", "shift").
std::vector<std::string> wordsOf(const std::string &legend)
{
    std::vector<std::string> words;
    std::string word;
    // Empty words are not stored, so neighbouring spaces or symbols leave no gaps in the list. The
    // clear is needed after the move, which leaves the string's content unspecified.
    const auto flush = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (const char32_t c : platform::decodeUtf8(legend)) {
        if (c == U' ') {
            flush();
        } else if (c >= 0x2000) {
            // A symbol ends the word before it and is a word of its own, even next to another
            // symbol. Characters below U+2000, such as "£" or accented letters, stay inside the
            // word they are in.
            flush();
            platform::appendUtf8(word, c);
            flush();
        } else {
            platform::appendUtf8(word, c);
        }
    }
    flush();
    return words;
}

bool writtenInLetters(const std::string &word)
{
    // Expects normalised text, since capitals are not counted. One letter or digit is enough; a
    // lone symbol or punctuation mark has none.
    return std::any_of(word.begin(), word.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// One meaning for several words: the words that name a key, those that name one with an entry
// first.
LegendMeaning agreement(const std::vector<LegendMeaning> &meanings)
{
    std::vector<LegendMeaning> found;
    // The first pass takes meanings with a key code, the second those without, and the second runs
    // only if the first found nothing. So "win alt" means Alt alone, because "win" has no entry
    // and does not compete.
    for (const bool withEntry : {true, false}) {
        for (const LegendMeaning &m : meanings) {
            // Equal meanings count once, so two spellings of one key still agree. "esc ⎋" would be
            // one meaning here, not two.
            if ((m.kind == LegendMeaning::NoEntry) != withEntry
                && std::find(found.begin(), found.end(), m) == found.end())
                found.push_back(m);
        }
        if (!found.empty())
            break;
    }
    // The default meaning is the Nothing that meaningOf tests for before it turns to the symbols.
    if (found.empty())
        return {};
    // Different keys are reported as Several and not settled by picking the first: "home end"
    // names two keys.
    if (found.size() > 1)
        return {LegendMeaning::Several, 0, 0, false};
    return found[0];
}

} // namespace

std::string displayText(std::string_view legend)
{
    // Markup goes in a first pass and white space in a second, so that spaces made from <br> or
    // from a reference are folded like typed ones. "Caps<br>Lock" becomes "Caps Lock".
    std::string text;
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const char c = legend[i];
        if (c == '<') {
            // A tag: <br> breaks a line, any other only styles the text.
            const std::size_t end = legend.find('>', i);
            // Without a closing ">" the sign is ordinary text, which keeps a key whose legend is
            // just "<".
            if (end != std::string_view::npos) {
                std::string tag(legend.substr(i + 1, end - i - 1));
                std::transform(tag.begin(), tag.end(), tag.begin(),
                               [](char t) { return (t >= 'A' && t <= 'Z') ? char(t + 32) : t; });
                // A test of the start, so "<br/>" and "<BR />" count as well.
                if (tag.rfind("br", 0) == 0)
                    text += ' ';
                // Stops on the ">" itself; the loop's own step moves past it.
                i = end;
                continue;
            }
        } else if (c == '&') {
            if (const std::optional<DecodedReference> reference
                = characterReference(legend.substr(i))) {
                // The decoded text goes straight to the result and is not scanned again, so
                // "&lt;br&gt;" shows as "<br>" and is not taken for a tag.
                text += reference->text;
                // One less than the length, because the loop adds one. An "&" that starts no known
                // reference falls through and is kept as it is.
                i += reference->length - 1;
                continue;
            }
        }
        text += c;
    }

    std::string shown;
    // A space is only remembered when met and written before the next visible character. That
    // drops spaces at the end, and folds a run of them into one.
    bool space = false;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        std::size_t length = platform::utf8Sequence(text, i, c);
        // A byte that begins no valid sequence is stepped over singly; a length of 0 would keep
        // the loop on the same place forever.
        if (length == 0)
            length = 1, c = U'\uFFFD';
        // White space of every kind (a no-break space from &nbsp; too) is one space.
        if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0xA0
            || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x3000) {
            // White space before the first visible character is forgotten, so " Page  Up " gives
            // "Page Up".
            space = !shown.empty();
        } else if (c >= 0x200B && c <= 0x200F) {
            // Marks of no width (joiners, direction marks) show nothing.
        } else {
            if (space)
                shown += ' ';
            space = false;
            shown.append(text, i, length);
        }
        i += length;
    }
    return shown;
}

std::string normalizeLegend(std::string_view legend)
{
    std::string normalized = displayText(legend);
    for (char &c : normalized) {
        // Only ASCII letters are lowered. The bytes of longer UTF-8 sequences are all above this
        // range, so symbols and accented letters pass unchanged.
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return normalized;
}

LegendMeaning meaningOf(const std::string &legend)
{
    // The steps run from the most exact to the loosest, and the first that answers wins. The whole
    // legend must come before its words: "page up" is KBD_pageup, but word by word only "up" would
    // be known and the answer would be the arrow key.
    if (legend.empty())
        return {};
    if (const std::optional<LegendMeaning> whole = lookUp(legend))
        return *whole;
    // "Left ⇧", "R Ctrl": a side written out.
    for (const auto &[prefix, left] : {std::pair {"left ", true}, std::pair {"right ", false},
                                       std::pair {"l ", true}, std::pair {"r ", false}}) {
        // This has to come before the split into words. "left ⇧" gives KBD_leftshift here, while
        // its words would be "left" and "⇧", and the written one would win as KBD_left. The length
        // test leaves at least one character after the prefix.
        const std::string_view p = prefix;
        if (legend.size() > p.size() && legend.compare(0, p.size(), p) == 0) {
            const std::optional<LegendMeaning> rest = lookUp(legend.substr(p.size()));
            // A remainder that is not a sided twin is left to the words below: "left enter" finds
            // no side here and then counts as Several.
            if (rest && rest->kind == LegendMeaning::Twin && rest->sided)
                return keyMeaning(left ? rest->code : rest->twin);
        }
    }
    const std::vector<std::string> words = wordsOf(legend);
    // A single word equals the whole legend, which has already been looked up in vain.
    if (words.size() < 2)
        return {};
    std::vector<LegendMeaning> letters, symbols;
    for (const std::string &word : words) {
        // Words without a meaning are dropped, not held against the rest, so "esc key" is still
        // KBD_esc.
        if (const std::optional<LegendMeaning> meaning = lookUp(word))
            (writtenInLetters(word) ? letters : symbols).push_back(*meaning);
    }
    // Written words outrank symbols: "⌫ del" is KBD_delete although the symbol alone means
    // KBD_backspace. The symbols are asked only if no written word has a meaning; if the written
    // words disagree, Several stands and the symbols do not settle it.
    const LegendMeaning inLetters = agreement(letters);
    return inLetters.kind != LegendMeaning::Nothing ? inLetters : agreement(symbols);
}

std::optional<int> pairedKey(const std::string &a, const std::string &b)
{
    // Both legends must be normalised, in either order. No value means only that the pair is not
    // listed; each legend may still have a meaning of its own.
    const auto found = pairedLegends().find(pairKey(a, b));
    if (found == pairedLegends().end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> abbreviationsOf(std::string_view legend)
{
    // Each list runs from the longer form to the shorter, so a caller can take the first that
    // fits. An entry that is itself short offers only what is shorter still: "pgup" leads to "PU"
    // and the symbol, not back to "PgUp". The keys are normalised, the values are text for display
    // and keep their capitals.
    static const std::map<std::string, std::vector<std::string>> table = {
        {"backspace", {"Bksp", "BS", "\xE2\x8C\xAB"}},
        {"back space", {"Bksp", "BS", "\xE2\x8C\xAB"}},
        {"bksp", {"BS", "\xE2\x8C\xAB"}},
        {"caps lock", {"Caps", "\xE2\x87\xAA"}},
        {"capslock", {"Caps", "\xE2\x87\xAA"}},
        {"caps", {"\xE2\x87\xAA"}},
        {"page up", {"PgUp", "PU", "\xE2\x87\x9E"}},
        {"pgup", {"PU", "\xE2\x87\x9E"}},
        {"page down", {"PgDn", "PD", "\xE2\x87\x9F"}},
        {"pgdn", {"PD", "\xE2\x87\x9F"}},
        {"insert", {"Ins"}},
        {"delete", {"Del"}},
        {"escape", {"Esc"}},
        {"num lock", {"Num", "NL"}},
        {"numlock", {"Num", "NL"}},
        {"scroll lock", {"ScrLk", "SL"}},
        {"scrolllock", {"ScrLk", "SL"}},
        {"scrlk", {"SL"}},
        {"print screen", {"PrtSc", "PS"}},
        {"prtsc", {"PS"}},
        {"enter", {"Ent", "\xE2\x86\xB5"}},
        {"return", {"Ret", "\xE2\x86\xB5"}},
        {"shift", {"Shft", "\xE2\x87\xA7"}},
        {"control", {"Ctrl", "Ct", "\xE2\x8C\x83"}},
        {"ctrl", {"Ct", "\xE2\x8C\x83"}},
        {"option", {"Opt", "\xE2\x8C\xA5"}},
        {"home", {"Hm"}},
        {"pause", {"Pse"}},
        {"break", {"Brk"}},
        {"space", {"Spc"}},
        {"spacebar", {"Space", "Spc"}},
        {"menu", {"Mnu"}},
        {"tab", {"Tb", "\xE2\x87\xA5"}},
    };
    // Normalising here lets a caller pass the legend as the layout file has it, markup and
    // capitals included. One without shorter forms, such as "Esc", gives an empty list.
    const auto found = table.find(normalizeLegend(legend));
    if (found == table.end())
        return {};
    return found->second;
}

bool isModifier(int keyCode)
{
    // Modifiers are recognised as one run of codes, both ends included. This rests on the key
    // table numbering them without other keys between KBD_leftalt and KBD_rightshift; a key
    // inserted there would count as a modifier. The two ends are looked up once, on the first
    // call.
    static const int first = code("KBD_leftalt"), last = code("KBD_rightshift");
    return keyCode >= first && keyCode <= last;
}

} // namespace layout
