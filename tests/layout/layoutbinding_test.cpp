/*
 * Checks which key-list entry layout::bindLayout gives to the keys of a keyboard layout, and the
 * notes it produces about them. The tests get a layout from a board file or from JSON written in
 * place, bind it, then compare codes, lock flags, sources and notes with expected values. Bindings
 * stand in the same order as the layout's keys, so one index addresses a key and its binding. Code
 * 0 stands for a key left unbound and prints as "None". Whole boards come first, then single
 * legends, then cases decided by position, and last the layouts that earn a note or are refused
 * with an exception. The tests share no mutable state and can run in any order.
 */
#include "layouttestsupport.h"

#include "layout/layoutbinding.h"

#include "keymap/keytable.h"
#include "keymap/zonelist.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using layout::BindingSource;
using layout::LayoutBinding;

// Looks up a key list entry by name. An unknown name fails the test without stopping it, and the
// -1 returned then matches neither None's 0 nor a code from 1 to LastKeyEntry, so a misspelt name
// cannot pass as a bound key.
int code(const std::string &name)
{
    const auto found = keymap::keyCodeByName(name);
    EXPECT_TRUE(found) << name;
    return found.value_or(-1);
}

// Binds with modifiers unlocked unless asked, and passes no source name. The placeholder test
// calls bindLayout itself because it needs that third argument.
LayoutBinding bind(const layout::KeyboardLayout &board, bool lockModifiers = false)
{
    return layout::bindLayout(board, layout::BindingOptions {lockModifiers});
}

// Every key of the 104-key board, row by row as the layout lists them, with the entry it is
// bound to ("None" for the keys the list has no entry for).
const std::vector<std::pair<std::string, std::string>> Ansi104 = {
    // Function row.
    {"Esc", "KBD_esc"},
    {"F1", "KBD_f1"},
    {"F2", "KBD_f2"},
    {"F3", "KBD_f3"},
    {"F4", "KBD_f4"},
    {"F5", "KBD_f5"},
    {"F6", "KBD_f6"},
    {"F7", "KBD_f7"},
    {"F8", "KBD_f8"},
    {"F9", "KBD_f9"},
    {"F10", "KBD_f10"},
    {"F11", "KBD_f11"},
    {"F12", "KBD_f12"},
    {"PrtSc", "None"},
    {"Scroll Lock", "KBD_scrolllock"},
    {"Pause", "None"},
    // Number row, navigation, keypad top.
    {"~", "KBD_grave"},
    {"!", "KBD_1"},
    {"@", "KBD_2"},
    {"#", "KBD_3"},
    {"$", "KBD_4"},
    {"%", "KBD_5"},
    {"^", "KBD_6"},
    {"&", "KBD_7"},
    {"*", "KBD_8"},
    {"(", "KBD_9"},
    {")", "KBD_0"},
    {"_", "KBD_minus"},
    {"+", "KBD_equals"},
    {"Backspace", "KBD_backspace"},
    {"Insert", "KBD_insert"},
    {"Home", "KBD_home"},
    {"PgUp", "KBD_pageup"},
    {"Num Lock", "KBD_numlock"},
    {"/", "KBD_kpslash"},
    {"*", "KBD_kpmultiply"},
    {"-", "KBD_kpminus"},
    // Tab row.
    {"Tab", "KBD_tab"},
    {"Q", "KBD_q"},
    {"W", "KBD_w"},
    {"E", "KBD_e"},
    {"R", "KBD_r"},
    {"T", "KBD_t"},
    {"Y", "KBD_y"},
    {"U", "KBD_u"},
    {"I", "KBD_i"},
    {"O", "KBD_o"},
    {"P", "KBD_p"},
    {"{", "KBD_leftbracket"},
    {"}", "KBD_rightbracket"},
    {"|", "KBD_backslash"},
    {"Delete", "KBD_delete"},
    {"End", "KBD_end"},
    {"PgDn", "KBD_pagedown"},
    {"7", "KBD_kp7"},
    {"8", "KBD_kp8"},
    {"9", "KBD_kp9"},
    {"+", "KBD_kpplus"},
    // Caps row.
    {"Caps Lock", "KBD_capslock"},
    {"A", "KBD_a"},
    {"S", "KBD_s"},
    {"D", "KBD_d"},
    {"F", "KBD_f"},
    {"G", "KBD_g"},
    {"H", "KBD_h"},
    {"J", "KBD_j"},
    {"K", "KBD_k"},
    {"L", "KBD_l"},
    {":", "KBD_semicolon"},
    {"\"", "KBD_quote"},
    {"Enter", "KBD_enter"},
    {"4", "KBD_kp4"},
    {"5", "KBD_kp5"},
    {"6", "KBD_kp6"},
    // Shift row.
    {"Shift", "KBD_leftshift"},
    {"Z", "KBD_z"},
    {"X", "KBD_x"},
    {"C", "KBD_c"},
    {"V", "KBD_v"},
    {"B", "KBD_b"},
    {"N", "KBD_n"},
    {"M", "KBD_m"},
    {"<", "KBD_comma"},
    {">", "KBD_period"},
    {"?", "KBD_slash"},
    {"Shift", "KBD_rightshift"},
    {"↑", "KBD_up"},
    {"1", "KBD_kp1"},
    {"2", "KBD_kp2"},
    {"3", "KBD_kp3"},
    {"Enter", "KBD_kpenter"},
    // Bottom row.
    {"Ctrl", "KBD_leftctrl"},
    {"Win", "None"},
    {"Alt", "KBD_leftalt"},
    {"", "KBD_space"},
    {"Alt", "KBD_rightalt"},
    {"Win", "None"},
    {"Menu", "None"},
    {"Ctrl", "KBD_rightctrl"},
    {"←", "KBD_left"},
    {"↓", "KBD_down"},
    {"→", "KBD_right"},
    {"0", "KBD_kp0"},
    {".", "KBD_kpperiod"},
};

// Compares by index rather than by legend, since legends repeat: "*" is both KBD_8 and
// KBD_kpmultiply, and "Enter" appears twice. The numbers close exactly: 104 keys less the 5 left
// None make 99 bound keys, one for each code from 1 to 99.
TEST(LayoutBinding, EveryKeyOfThe104KeyBoardIsBoundToItsEntry)
{
    const layout::KeyboardLayout board = layouttest::readBoard("ansi-104.json");
    const LayoutBinding binding = bind(board);
    // Fatal on a mismatch, because the loop below indexes the board's keys by the table's length.
    ASSERT_EQ(board.keys.size(), Ansi104.size());
    std::set<int> bound;
    for (std::size_t i = 0; i < Ansi104.size(); ++i) {
        const auto &[legend, entry] = Ansi104[i];
        SCOPED_TRACE("key " + std::to_string(i) + " \"" + legend + "\"");
        EXPECT_EQ(board.keys[i].firstLegend(), legend);
        EXPECT_EQ(keymap::keyName(binding.keys[i].code), entry);
        EXPECT_FALSE(binding.keys[i].locked);
        EXPECT_EQ(binding.keys[i].source,
                  entry == "None" ? BindingSource::Unknown : BindingSource::Legends);
        // Keys left None all carry code 0, so they stay out of the set; otherwise the second of
        // the five would be reported as bound twice.
        if (binding.keys[i].code != 0) {
            EXPECT_TRUE(bound.insert(binding.keys[i].code).second) << "bound twice";
        }
    }
    // Every key of the list, codes 1 to 99, is on the board.
    for (int c = 1; c <= keymap::LastKeyEntry; ++c)
        EXPECT_TRUE(bound.count(c)) << keymap::keyName(c) << " is bound to no key";
    // Must stop the test when it fails, since notes[0] is read next. In the note's text, commas
    // separate keys while the legends of one key are joined by a space, so "Pause" "Break" is a
    // single key and the two Win keys are listed separately.
    ASSERT_EQ(binding.notes.size(), 1u);
    EXPECT_EQ(binding.notes[0],
              "note: keys with no entry in the key list, left None: \"PrtSc\", "
              "\"Pause\" \"Break\", \"Win\", \"Win\", \"Menu\"");
}

// Here two keys share one code, so unlike the 104-key test a repeated code is no failure. The 99
// codes and the second backslash account for 100 of the 105 keys.
TEST(LayoutBinding, TheIsoBoardBindsItsOwnKeysAndNotesTheSharedOne)
{
    const layout::KeyboardLayout board = layouttest::readBoard("iso-105.json");
    const LayoutBinding binding = bind(board);
    ASSERT_EQ(board.keys.size(), 105u);
    std::set<int> bound;
    // First legends of the keys bound to KBD_backslash, in layout order. The key marked "~" and
    // "#" therefore shows up as "~".
    std::vector<std::string> backslash;
    for (std::size_t i = 0; i < board.keys.size(); ++i) {
        bound.insert(binding.keys[i].code);
        if (binding.keys[i].code == code("KBD_backslash"))
            backslash.push_back(board.keys[i].firstLegend());
    }
    for (int c = 1; c <= keymap::LastKeyEntry; ++c)
        EXPECT_TRUE(bound.count(c)) << keymap::keyName(c) << " is bound to no key";
    // The key beside Enter and the key left of Z both send the backslash's scan code.
    EXPECT_EQ(backslash, (std::vector<std::string> {"~", "|"}));
    // The note on the shared code comes after the other one, so the count is asserted before index
    // 1 is read.
    ASSERT_EQ(binding.notes.size(), 2u);
    EXPECT_EQ(binding.notes[1],
              "note: KBD_backslash is bound to 2 keys: \"~\" \"#\", \"|\" \"\\\"");
}

// Collecting the unbound keys in layout order fixes both which keys are left None and that there
// are no others: 3 of 61, so the remaining 58 must all have a code.
TEST(LayoutBinding, TheSixtyPercentBoardLeavesOnlyItsOwnKeysNone)
{
    const layout::KeyboardLayout board = layouttest::readBoard("60-percent.json");
    const LayoutBinding binding = bind(board);
    ASSERT_EQ(board.keys.size(), 61u);
    std::vector<std::string> none;
    for (std::size_t i = 0; i < board.keys.size(); ++i) {
        if (binding.keys[i].code == 0)
            none.push_back(board.keys[i].firstLegend());
    }
    EXPECT_EQ(none, (std::vector<std::string> {"Win", "Win", "Fn"}));
    // The lone number-row legends are pairs here, so nothing falls to the keypad.
    EXPECT_EQ(binding.keys[1].code, code("KBD_1"));
}

// Ten keys in one row; the objects between them are settings. "d" makes just the next key a decal,
// while "g" holds for the keys that follow until it is set to false, which is why "Shift" is an
// ordinary key again. With lockModifiers on, the Shift and Ctrl keys come out locked but the 5s do
// not; KBD_kp5 is locked by the word in its own legend.
TEST(LayoutBinding, NamesDecalsGhostsAndLockedModifiers)
{
    const layout::KeyboardLayout board = layouttest::readText(R"([
        ["Quit\nKBD_EXIT", "KBD_kp5 locked", {"d": true}, "Label", {"g": true}, "Q",
         {"g": false}, "Shift", "Ctrl", "Shift", "5", "5", "KBD_nothing"]
    ])");
    const LayoutBinding binding = bind(board, true);
    struct Expected
    {
        const char *entry;
        bool locked;
        BindingSource source;
        // Position of the legend that spells out the entry's name, or -1 when no legend did. In
        // "Quit\nKBD_EXIT" the name is the second legend, which sits at the bottom left.
        int namingLegend;
    };
    const Expected expected[] = {
        {"KBD_EXIT", false, BindingSource::Named, layout::BottomLeft},
        {"KBD_kp5", true, BindingSource::Named, layout::TopLeft},
        {"None", false, BindingSource::NotAKey, -1},
        {"None", false, BindingSource::NotAKey, -1},
        {"KBD_leftshift", true, BindingSource::Legends, -1},
        {"KBD_leftctrl", true, BindingSource::Legends, -1},
        {"KBD_rightshift", true, BindingSource::Legends, -1},
        // Two lone 5s outside a keypad are both the main block's: allowed, and noted.
        {"KBD_5", false, BindingSource::Legends, -1},
        {"KBD_5", false, BindingSource::Legends, -1},
        {"None", false, BindingSource::Unknown, -1},
    };
    // Guards the indexing below, and also shows that decals and ghosts keep a place in
    // binding.keys, so later indexes do not shift.
    ASSERT_EQ(binding.keys.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keymap::keyName(binding.keys[i].code), expected[i].entry);
        EXPECT_EQ(binding.keys[i].locked, expected[i].locked);
        EXPECT_EQ(binding.keys[i].source, expected[i].source);
        EXPECT_EQ(binding.keys[i].namingLegend, expected[i].namingLegend);
    }
    // Compares the whole list, so the decal and the ghost must not be noted. KBD_nothing looks
    // like an entry name but matches none; it leaves the key None with a note, unlike KBD_LAST,
    // which is refused with an exception.
    EXPECT_EQ(binding.notes,
              (std::vector<std::string> {
                  "note: keys whose legends name no key, left None: \"KBD_nothing\"",
                  "note: KBD_5 is bound to 2 keys: \"5\", \"5\"",
              }));
}

// Each case is a piece of JSON placed in a row of its own, so it may carry settings before the
// key. "\\n" in these strings is the JSON escape that separates legends. The two blank keys
// bracket the width rule: 1.75 units is too narrow for the space bar and 2 is enough.
TEST(LayoutBinding, LegendsAreReadAsAKeyboardWritesThem)
{
    struct Case
    {
        const char *key;
        const char *entry;
    };
    const Case cases[] = {
        {"\"Page\\nUp\"", "KBD_pageup"}, // one name over two lines
        {"\"caps lock\"", "KBD_capslock"},
        {"\"&uarr;\"", "KBD_up"}, // the format's HTML references
        {"\"<b>Esc</b>\"", "KBD_esc"},
        {"\"Home\\n7\"", "KBD_kp7"}, // a pair in either order
        {"\"AltGr\"", "KBD_rightalt"},
        {"{\"w\": 1.75}, \"\"", "None"}, // blank, too narrow for the space bar
        {"{\"w\": 2}, \"\"", "KBD_space"},
        {"\"Fn\"", "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const auto board = layouttest::readText(std::string("[[") + c.key + "]]");
        // back() is the one key of the row; a settings object ahead of it adds no key.
        EXPECT_EQ(keymap::keyName(bind(board).keys.back().code), c.entry);
    }
}

} // namespace

namespace {

using layout::NoneReason;

// The key that each key of a one-row layout is bound to, "None" for none.
std::vector<std::string> boundNames(const std::string &json)
{
    // Goes through names rather than codes so that a failed comparison prints readable entries, in
    // the layout's order.
    const auto board = layouttest::readText(json);
    const LayoutBinding binding = bind(board);
    std::vector<std::string> names;
    for (const layout::KeyBinding &key : binding.keys)
        names.push_back(keymap::keyName(key.code));
    return names;
}

// Legends are split at each newline and their index gives their place: 0 is top left, 1 bottom
// left, 2 top right and 4 the front. So "Delete\nInsert" is one above the other and resolves to a
// key, while "Esc\n\nTab" puts names at 0 and 2, side by side, and gives TwoKeys. Index 4 is
// ignored in "Q\n\n\n\nPlay" because the cap has a legend on top, but it decides when it is the
// sole legend.
TEST(LayoutBinding, AKeyBindsByTheLegendThatNamesWhatItSends)
{
    struct Case
    {
        const char *key; // the last key of a row "A", "B", KEY
        const char *entry;
        // NamesNoKey means the legend is not recognised, as with "Launch". NoEntry means a known
        // key that the list lacks, as with "PrtSc". The default lets bound cases omit it, since it
        // is compared just for keys left None.
        NoneReason reason = NoneReason::NamesNoKey; // when None
    };
    const Case cases[] = {
        {"\"Delete\\nInsert\"", "KBD_delete"}, // a name over a layer's name: the upper
        {"\"<\\n.\"", "KBD_period"}, // a character over another: the lower
        {"\"Q\\n\\n\\n\\nPlay\"", "KBD_q"}, // a front legend does not count
        {"\"Enter\\nReturn\"", "KBD_enter"}, // two names of one key
        {"\"Home\\nHm\"", "KBD_home"},
        {"\"Z\\nUndo\"", "KBD_z"}, // a label that names no key
        {"\"A\\n\xCE\xB1\"", "KBD_a"}, // α
        {"\"\xE2\x87\xA7 Shift\"", "KBD_rightshift"}, // ⇧, at the right of its row
        {"\"Caps Lock \xE2\x87\xAA\"", "KBD_capslock"}, // ⇪
        {"\"\xE2\x86\x90 Backspace\"", "KBD_backspace"}, // words before symbols
        {"\"R Ctrl\"", "KBD_rightctrl"},
        {"\"Left \xE2\x8C\xA5\"", "KBD_leftalt"},
        {"\"\\n\\n\\n\\nEsc\"", "KBD_esc"}, // a front legend on a cap with no other
        {"\"Launch\"", "None", NoneReason::NamesNoKey},
        {"\"PrtSc\\nSysRq\"", "None", NoneReason::NoEntry},
        {"\"Fn\"", "None", NoneReason::NoEntry},
        {"\"Esc\\n\\nTab\"", "None", NoneReason::TwoKeys}, // two names side by side
        {"\"PgUp Home\"", "None", NoneReason::TwoKeys},
        {"\"\"", "None", NoneReason::NamesNoKey}, // blank and one unit: not the space bar
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The two keys before it put the tested key third in its row, which is what makes the
        // Shift case bind to the right one.
        const auto board = layouttest::readText(std::string("[[\"A\", \"B\", ") + c.key + "]]");
        // Taken by value: the LayoutBinding is a temporary that ends with this statement, so a
        // reference to its last key would dangle.
        const layout::KeyBinding key = bind(board).keys.back();
        EXPECT_EQ(keymap::keyName(key.code), c.entry);
        if (key.code == 0) {
            EXPECT_EQ(key.source, BindingSource::Unknown);
            EXPECT_EQ(key.reason, c.reason);
        }
    }
}

// Notes are grouped by reason, not by place in the row: the "Esc" and "Tab" key comes first in the
// layout yet its note comes last. Twelve unknown labels, L0 to L11, go past the limit of ten, so
// L0 to L9 are listed and the rest become "and 2 more".
TEST(LayoutBinding, KeysLeftNoneAreNotedByTheirReasonTenAtMost)
{
    std::string row = "\"Esc\\n\\nTab\", \"PrtSc\"";
    for (int i = 0; i < 12; ++i)
        row += ", \"L" + std::to_string(i) + "\"";
    const LayoutBinding binding = bind(layouttest::readText("[[" + row + "]]"));
    EXPECT_EQ(binding.notes,
              (std::vector<std::string> {
                  "note: keys with no entry in the key list, left None: \"PrtSc\"",
                  "note: keys whose legends name no key, left None: \"L0\", \"L1\", \"L2\", "
                  "\"L3\", \"L4\", \"L5\", \"L6\", \"L7\", \"L8\", \"L9\" and 2 more",
                  "note: keys whose legends name two keys, left None: \"Esc\" \"Tab\"",
              }));
}

TEST(LayoutBinding, KeysBindByWhereTheyStand)
{
    struct Case
    {
        const char *name;
        const char *json;
        // One entry for each key in reading order, so on a board with the keypad at the left its
        // keys and the main block's alternate row by row.
        std::vector<std::string> entries; // in the layout's order
    };
    const Case cases[] = {
        {"a numpad alone, with its pairs",
         R"([["Num Lock", "/", "*", "-"],
             ["7\nHome", "8\n↑", "9\nPgUp", {"h": 2}, "+"],
             ["4\n←", "5", "6\n→"],
             ["1\nEnd", "2\n↓", "3\nPgDn", {"h": 2}, "Enter"],
             [{"w": 2}, "0\nIns", ".\nDel"]])",
         {"KBD_numlock", "KBD_kpslash", "KBD_kpmultiply", "KBD_kpminus", "KBD_kp7", "KBD_kp8",
          "KBD_kp9", "KBD_kpplus", "KBD_kp4", "KBD_kp5", "KBD_kp6", "KBD_kp1", "KBD_kp2", "KBD_kp3",
          "KBD_kpenter", "KBD_kp0", "KBD_kpperiod"}},
        {"a numpad alone, digits only",
         R"([["Esc", "/", "*", "-"], ["7", "8", "9", {"h": 2}, "+"], ["4", "5", "6"],
             ["1", "2", "3", {"h": 2}, "Enter"], [{"w": 2}, "0", "."]])",
         {"KBD_esc", "KBD_kpslash", "KBD_kpmultiply", "KBD_kpminus", "KBD_kp7", "KBD_kp8",
          "KBD_kp9", "KBD_kpplus", "KBD_kp4", "KBD_kp5", "KBD_kp6", "KBD_kp1", "KBD_kp2", "KBD_kp3",
          "KBD_kpenter", "KBD_kp0", "KBD_kpperiod"}},
        {"a southpaw board: the keypad at the left",
         R"([["Num Lock", "/", "*", "-", {"x": 0.5}, "Esc", "1", "Q", "W", "Enter"],
             ["7", "8", "9", {"h": 2}, "+", {"x": 0.5}, "Shift", "Z", "X", "-", "Shift"],
             ["4", "5", "6", {"x": 1.5}, "Ctrl", {"w": 2}, "", "Alt", "Ctrl"],
             ["1", "2", "3", {"h": 2}, "Enter"],
             [{"w": 2}, "0", "."]])",
         {"KBD_numlock", "KBD_kpslash",  "KBD_kpmultiply", "KBD_kpminus",   "KBD_esc",
          "KBD_1",       "KBD_q",        "KBD_w",          "KBD_enter",     "KBD_kp7",
          "KBD_kp8",     "KBD_kp9",      "KBD_kpplus",     "KBD_leftshift", "KBD_z",
          "KBD_x",       "KBD_minus",    "KBD_rightshift", "KBD_kp4",       "KBD_kp5",
          "KBD_kp6",     "KBD_leftctrl", "KBD_space",      "KBD_rightalt",  "KBD_rightctrl",
          "KBD_kp1",     "KBD_kp2",      "KBD_kp3",        "KBD_kpenter",   "KBD_kp0",
          "KBD_kpperiod"}},
        {"a 40 % board: a split space bar of blank keys",
         R"([["Esc", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "Bksp"],
             [{"w": 1.25}, "Tab", "A", "S", "D", "F", "G", "H", "J", "K", "L", {"w": 1.75},
              "Enter"],
             [{"w": 1.75}, "Shift", "Z", "X", "C", "V", "B", "N", "M", "<\n,", ">\n.",
              {"w": 1.25}, "Shift"],
             [{"w": 1.25}, "Ctrl", "Alt", {"w": 1.25}, "Fn", {"w": 2}, "", {"w": 2.25}, "",
              {"w": 1.25}, "Fn", "Alt", "Ctrl"]])",
         {"KBD_esc", "KBD_q",     "KBD_w",      "KBD_e",          "KBD_r",        "KBD_t",
          "KBD_y",   "KBD_u",     "KBD_i",      "KBD_o",          "KBD_p",        "KBD_backspace",
          "KBD_tab", "KBD_a",     "KBD_s",      "KBD_d",          "KBD_f",        "KBD_g",
          "KBD_h",   "KBD_j",     "KBD_k",      "KBD_l",          "KBD_enter",    "KBD_leftshift",
          "KBD_z",   "KBD_x",     "KBD_c",      "KBD_v",          "KBD_b",        "KBD_n",
          "KBD_m",   "KBD_comma", "KBD_period", "KBD_rightshift", "KBD_leftctrl", "KBD_leftalt",
          "None",    "KBD_space", "KBD_space",  "None",           "KBD_rightalt", "KBD_rightctrl"}},
        {"Enter three times, no keypad",
         R"([["Enter", "Enter", {"x": 1}, "Enter"]])",
         {"KBD_enter", "KBD_enter", "KBD_enter"}},
        {"a blank key with a key below it is no space bar",
         R"([[{"w": 2}, "", "A"], [{"w": 3}, "B"]])",
         {"None", "KBD_a", "KBD_b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Vector equality also checks the number of keys, so a key missing from the binding fails
        // as well.
        EXPECT_EQ(boundNames(c.json), c.entries);
    }
}

// In the second layout A spans 0 to 1 and B 0.5 to 1.5, so they overlap. C starts at 1.5, where B
// ends, and D lies over C but is a decal. Enter's main part spans 2.75 to 4 over two rows, and its
// second part 2.5 to 4 in the first row, touching C. E spans 2.5 to 3.5 in the second row, so it
// shares 2.75 to 3.5 with Enter's main part.
TEST(LayoutBinding, LayoutsOfOnlyDecalsOrOfOverlappingKeysAreNoted)
{
    // With no real key to bind, this note stands alone; "A" and "B" are not also reported as left
    // None.
    EXPECT_EQ(bind(layouttest::readText(R"([[{"d": true}, "A", {"g": true}, "B"]])")).notes,
              (std::vector<std::string> {
                  "note: the layout has only decals and ghosts; no key is bound"}));
    // Keys meeting at an edge, a decal over a key and the two parts of one key do not count.
    EXPECT_EQ(bind(layouttest::readText(R"([["A", {"x": -0.5}, "B", "C", {"x": -1, "d": true}, "D",
                                            {"x": 0.25, "w": 1.25, "h": 2, "w2": 1.5, "h2": 1,
                                             "x2": -0.25},
                                            "Enter"], [{"x": 2.5}, "E"]])"))
                  .notes,
              (std::vector<std::string> {
                  "note: keys that overlap, each bound on what the later one leaves: \"A\" and "
                  "\"B\", \"Enter\" and \"E\"",
              }));
}

// Naming KBD_LAST stops the binding with a LayoutError instead of leaving the key None with a
// note.
TEST(LayoutBinding, ThePlaceholderIsNoKey)
{
    try {
        // The third argument is the name that opens the error message. Rows are counted from 1
        // there, so the sole row is "row 1".
        layout::bindLayout(layouttest::readText(R"([["A", "KBD_LAST"]])"), {}, "board.json");
        // Reached when bindLayout returns normally; without it, a missing exception would let the
        // test pass.
        ADD_FAILURE() << "bound";
    } catch (const layout::LayoutError &error) {
        // Compares the full text, which has to give the source, the row and the key so that the
        // legend can be found in the layout.
        EXPECT_STREQ(error.what(),
                     "board.json: row 1, key \"KBD_LAST\": KBD_LAST is the key "
                     "list's placeholder, not a key");
    }
}

} // namespace
