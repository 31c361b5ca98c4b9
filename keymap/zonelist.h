#pragma once

#include "keymap.h"
#include "keytable.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A zone list: rectangles to paint with a key, one after another, the way a user paints them
// with Render. It is what the command-line companion reads from a zone file, so that a key map
// can be written as text and painted exactly as the editor would paint it.
namespace keymap {

// One rectangle in toolbar-area coordinates (any signed 32-bit values) and the key cell it
// paints. `code` is 0 to 127; codes 113 to 127 have no entry and the editor never paints them,
// but a map file can hold them and a zone list can give them back.
struct PaintZone
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    int code = 0;
    bool locked = false;
    friend bool operator==(const PaintZone &, const PaintZone &) = default;
};

constexpr int MaxCellCode = CodeMask; // 127

// Paints one zone as Render paints the selection rectangle over an image at (0, 0): the same
// clipping, the same cell, and a zone outside the area or without extent paints nothing.
// Returns whether anything was painted. Precondition: 0 <= code <= 127.
bool paintZone(KeyMapCells &map, const PaintZone &zone);

// Paints the zones in order; later zones cover earlier ones.
void paintZones(KeyMapCells &map, const std::vector<PaintZone> &zones);

} // namespace keymap
