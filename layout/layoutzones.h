#pragma once

#include "keyboardlayout.h"
#include "layoutbinding.h"
#include "layoutfit.h"

#include "keymap/keymap.h"
#include "keymap/zonelist.h"

#include <string>
#include <vector>

// The zones a fitted, bound layout paints: every bound key's whole pitch (both rectangles of a
// stepped key), so that no pixel between two caps is dead.
namespace layout {

// The zones of the bound keys, in the layout's order; keys left None paint nothing.
std::vector<keymap::PaintZone> layoutZones(const FittedLayout &fitted,
                                           const LayoutBinding &binding);

// The key map those zones paint over an all-None map.
keymap::KeyMapCells layoutMap(const FittedLayout &fitted, const LayoutBinding &binding);

// The same zones as the text zone files hold ("x y w h KBD_esc 0"), each line followed by a
// comment with the key's legends; keys left None, decals and ghosts as comment lines, so that a
// user can bind one and paint again.
std::string layoutZoneText(const KeyboardLayout &layout, const FittedLayout &fitted,
                           const LayoutBinding &binding);

} // namespace layout
