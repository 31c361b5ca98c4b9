#pragma once

#include "keyboardlayout.h"

#include <string>
#include <vector>

// Binding a layout's keys to the key table, so that a toolbar drawn from a layout needs no key
// painted by hand:
//  1. a legend that is an entry's name ("KBD_kp5", "KBD_EXIT", optionally followed by
//     " locked") binds the key to that code and is not drawn;
//  2. keys whose legends name one key outright (a shifted pair "%" "5", a keypad pair "7"
//     "Home", "Esc", "Q", a blank cap of 3 units or more for the space bar) take it;
//  3. then, from left to right (by x, then y), a lone legend that two keys carry (a digit, "/",
//     "*", "-", "+", ".", Enter, Shift, Ctrl, Alt) takes the main-block or left key if no key
//     has it yet, else its keypad or right twin;
//  4. anything else stays None. Decals and ghosts are never bound.
namespace layout {

enum class BindingSource {
    Named, // a legend named the entry
    Legends, // found from the legends
    Unknown, // no entry for it: None
    NotAKey, // a decal or a ghost
};

struct KeyBinding
{
    int code = 0;
    bool locked = false;
    BindingSource source = BindingSource::Unknown;
    int namingLegend = -1; // the legend position that named the entry, which is not drawn
};

struct LayoutBinding
{
    std::vector<KeyBinding> keys; // in the layout's order
    // What a user should know: the keys left None, codes bound to more than one key.
    std::vector<std::string> notes;
};

struct BindingOptions
{
    bool lockModifiers = false; // Shift, Ctrl and Alt found from their legends are bound locked
};

LayoutBinding bindLayout(const KeyboardLayout &layout, const BindingOptions &options);

// How the notes and the zone file show a key's legends: each one in quotes, apart by spaces,
// control characters as spaces.
std::string quotedLegends(const LayoutKey &key);

} // namespace layout
