#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The legends that keyboards carry, and the keys of the key table they stand for. Legends are
// compared as normalizeLegend gives them, so that "Page Up", "page up" and "Page\nUp" are one.
namespace layout {

// A legend as a cap shows it: HTML's character references decoded (&uarr;, &amp;, &#8593;),
// tags dropped (<br> as a space), white space collapsed and trimmed.
std::string displayText(std::string_view legend);

// A legend as it is looked up: as displayText gives it, ASCII letters in lower case.
std::string normalizeLegend(std::string_view legend);

// What a legend says about the key that carries it.
struct LegendMeaning
{
    enum Kind {
        Nothing, // no key: a layer's label, an alternate character ("Undo", "α")
        Key, // one key outright ("Esc", "Q", "Page Up", "⌫")
        Twin, // one of two keys, told apart by where the key stands ("5", "Enter", "Shift")
        NoEntry, // a key the key list has no entry for ("PrtSc", "Win", "Fn")
        Several, // two keys at once ("PgUp Home")
    };
    Kind kind = Nothing;
    int code = 0; // Key: the key; Twin: the main-block or left one
    int twin = 0; // Twin: the keypad or right one
    bool sided = false; // Twin: left and right (Shift, Ctrl, Alt), not main block and keypad
    bool names() const { return kind == Key || kind == Twin || kind == NoEntry; }
    friend bool operator==(const LegendMeaning &, const LegendMeaning &) = default;
};

// The meaning of one normalised legend: the legend as a whole ("caps lock", "left shift"), or
// else its words ("⇧ shift", "enter ⏎"), of which those written in letters count before
// symbols and those that name nothing ("num lock clear") are passed over.
LegendMeaning meaningOf(const std::string &legend);

// The key that two legends a key carries together name: a shifted pair ("!" and "1"), a
// keypad pair ("7" and "home"), in either order.
std::optional<int> pairedKey(const std::string &a, const std::string &b);

// The usual shorter forms of a legend, for a cap too small for it, longest first, the key's
// symbol last ("Backspace": "Bksp", "BS", "⌫"); the legend is compared as normalised.
std::vector<std::string> abbreviationsOf(std::string_view legend);

// Whether `code` is a Shift, Ctrl or Alt key.
bool isModifier(int code);

} // namespace layout
