#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The legends that keyboards carry, and the keys of the key table they stand for. Legends are
// compared as normalizeLegend gives them, so that "Page Up", "page up" and "Page\nUp" are one.
namespace layout {

// A legend as a cap shows it: the format's HTML character references decoded (&uarr;, &amp;,
// &#8593;), tags dropped (<br> as a space), white space collapsed and trimmed.
std::string displayText(std::string_view legend);

// A legend as it is looked up: the format's HTML character references decoded (&uarr;,
// &amp;, &#8593;), tags dropped (<br> as a space), white space collapsed and trimmed, ASCII
// letters in lower case.
std::string normalizeLegend(std::string_view legend);

// The key that a cap with these legends (normalised, not empty, in position order) names
// outright: a lone legend only one key carries ("esc", "q", "page up"), the legends read as
// one ("caps" "lock"), or a pair a key carries together ("!" and "1", "7" and "home").
std::optional<int> keyNamedBy(const std::vector<std::string> &legends);

// A lone legend that two keys carry: the main-block or left one first, then its keypad or
// right twin ("5": KBD_5, KBD_kp5; "shift": KBD_leftshift, KBD_rightshift).
struct TwinKeys
{
    int first = 0;
    int second = 0;
};
std::optional<TwinKeys> twinKeysOf(const std::string &legend);

// The usual shorter form of a legend, for a cap too small for it ("Backspace": "Bksp"); the
// legend is compared as normalised.
std::optional<std::string> abbreviationOf(std::string_view legend);

// Whether `code` is a Shift, Ctrl or Alt key.
bool isModifier(int code);

} // namespace layout
