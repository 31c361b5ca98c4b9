#pragma once

#include "keyboardlayout.h"

#include <string>
#include <vector>

// Binding a layout's keys to the key table, so that a toolbar drawn from a layout needs no key
// painted by hand:
//  1. a legend that is an entry's name ("KBD_kp5", "KBD_EXIT", optionally followed by
//     " locked") binds the key to that code and is not drawn;
//  2. else the key binds by the legend that names what it sends, whatever else the cap
//     carries: the legends read together as one name ("Caps" "Lock"), or a pair the key carries
//     ("!" "1", "7" "Home"), or else the legends of its top face one by one, of which those
//     that name no key (a layer's label, "Undo", "α") do not count; when two name different
//     keys, the lower of two characters ("<" over ".": the period) or the upper of two names
//     ("Delete" over "Insert": Delete) is the key's. Front legends count only on a cap whose
//     face names nothing;
//  3. a legend that two keys carry goes by where the key stands: a digit, "/", "*", "-", "+",
//     "." and Enter are the keypad's inside the keypad (the cluster of keys that holds Num
//     Lock, a keypad pair or digits laid out as a keypad, wherever it stands), the main block's
//     elsewhere; Shift, Ctrl and Alt are the left or right one by their side of their block;
//  4. a blank key of 2 units or more on the bottom row is the space bar;
//  5. anything else stays None. Decals and ghosts are never bound.
namespace layout {

enum class BindingSource {
    Named, // a legend named the entry
    Legends, // found from the legends
    Unknown, // no key found: None
    NotAKey, // a decal or a ghost
};

// Why a key was left None.
enum class NoneReason {
    NamesNoKey, // its legends name no key (or it is blank)
    NoEntry, // they name a key the key list has no entry for
    TwoKeys, // they name two keys
};

struct KeyBinding
{
    int code = 0;
    bool locked = false;
    BindingSource source = BindingSource::Unknown;
    NoneReason reason = NoneReason::NamesNoKey; // for BindingSource::Unknown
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

// Throws LayoutError, named after `name`, for a legend that names the key list's placeholder.
LayoutBinding bindLayout(const KeyboardLayout &layout, const BindingOptions &options,
                         const std::string &name = "layout");

// How the notes and the zone file show a key's legends: each one in quotes, apart by spaces,
// control characters as spaces.
std::string quotedLegends(const LayoutKey &key);

// A note's list of keys: at most ten, then "and N more".
std::string listOfKeys(const std::vector<std::string> &keys);

// Why a key is None, as the notes and the zone file say it.
const char *noneReasonText(NoneReason reason);

} // namespace layout
