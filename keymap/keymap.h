#pragma once

#include "platform/rect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The key map: one key cell for every pixel of the 320 x 120 toolbar area, row after row from
// the top; cell (x, y) at index x + 320 * y.
namespace keymap {

constexpr int MapWidth = 320;
constexpr int MapHeight = 120;
constexpr int MapCells = MapWidth * MapHeight; // 38,400: also the map file's size

using KeyMapCells = std::array<std::uint8_t, MapCells>;

constexpr int cellIndex(int x, int y)
{
    return x + MapWidth * y;
}

// A rectangle of cells inside the toolbar area, never empty.
using CellRect = platform::Rect;

// The bounding box of cells added one by one, kept as inclusive corners while it grows; rect()
// is meaningful once a cell has been added.
struct CellBounds
{
    int left = MapWidth, top = MapHeight, right = -1, bottom = -1;
    void add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    CellRect rect() const { return CellRect {left, top, right - left + 1, bottom - top + 1}; }
};

// The selection rectangle, in window coordinates, clipped to the toolbar area whose top-left
// corner stands at (imageLeft, imageTop). Any signed 32-bit values; nothing overflows. No value
// when nothing of it lies inside the area.
std::optional<CellRect> clipToToolbar(std::int32_t shapeLeft, std::int32_t shapeTop,
                                      std::int32_t shapeWidth, std::int32_t shapeHeight,
                                      std::int32_t imageLeft, std::int32_t imageTop);

// Paints the selected key (code 0 to 112, or -1 for none) with the lock flag into every cell
// under the selection rectangle. Returns whether anything was painted: not with no selection,
// nor when the rectangle lies outside the toolbar area or has no extent.
bool renderRect(KeyMapCells &map, int selectedCode, bool locked, std::int32_t shapeLeft,
                std::int32_t shapeTop, std::int32_t shapeWidth, std::int32_t shapeHeight,
                std::int32_t imageLeft, std::int32_t imageTop);

// Writes the 38,400 cells. Throws FileCreateError or WriteError; an earlier file of that name
// stays as it was on failure.
void saveMapFile(const KeyMapCells &map, const std::string &path);

// Reads up to 38,400 bytes from the start of the file into the map from cell 0; the cells past
// a short file's end keep their values, a longer file's extra bytes are not read. Returns the
// number of cells read. Throws FileOpenError (the map unchanged) or ReadError.
std::size_t loadMapFile(KeyMapCells &map, const std::string &path);

// The hover readout for toolbar-area position (x, y): "x:y " and the key's entry text ("None"
// for code 0), then " Locked" for a locked cell. Throws platform::ListIndexError for a code
// without an entry. Precondition: (x, y) inside the toolbar area.
std::string hoverText(const KeyMapCells &map, int x, int y);

} // namespace keymap
