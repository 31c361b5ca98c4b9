#pragma once

#include "keyboardlayout.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The reader of the keyboard-layout editor's JSON ("serialized data"): an optional object of
// metadata, then one array a row of keys; a string is a key with its legends apart by "\n", an
// object changes the keys after it. Only what a flat toolbar can show is kept.
namespace layout {

// A layout that cannot be used, with the whole message: "FILE: row R, key "Q": ...".
class LayoutError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct LayoutReading
{
    KeyboardLayout layout;
    // "FILE: note: ..." once for each property name the reader does not know.
    std::vector<std::string> notes;
};

// Reads the whole text of a layout; `name` is what messages call it. Throws LayoutError for
// text that is not JSON, not a layout, or holds a key a toolbar cannot hold (a rotated one).
LayoutReading readLayout(std::string_view text, const std::string &name);

// The legend position (LegendPosition) that the text at `index` of a key's string stands for
// under the alignment flags `alignment` (0 to 7), or -1 where the alignment leaves none.
int legendPosition(int alignment, int index);

} // namespace layout
