#pragma once

#include "keymap.h"

#include <cstdint>
#include <vector>

// The zones of a key map as a reviewer sees them: where each key lies, as rectangles, and as
// connected patches. The editor paints keys rectangle by rectangle, so a few rectangles a key
// describe a map far better than 38,400 cells.
namespace keymap {

// A rectangle of cells that all hold the same key cell (code and lock flag).
struct Zone
{
    CellRect rect;
    std::uint8_t cell = 0;
    friend bool operator==(const Zone &, const Zone &) = default;
};

// Every cell other than 0x00 in rows 0 to rows - 1, as disjoint rectangles that cover exactly
// those cells, each holding one cell value. Runs of a row that repeat the run above them (same
// columns, same value) extend that rectangle down, so a painted rectangle stays one zone and
// overlapping paintings become a few. Ordered by top, then left.
std::vector<Zone> coverZones(const KeyMapCells &cells, int rows);

// A maximal set of cells of one key code (lock flag ignored) joined through their edges.
struct Patch
{
    int code = 0;
    int cells = 0;
    int lockedCells = 0;
    CellRect bounds;
    int firstX = 0; // the patch's first cell in reading order
    int firstY = 0;
};

// The patches of every code other than 0 in rows 0 to rows - 1, ordered by their first cell.
std::vector<Patch> findPatches(const KeyMapCells &cells, int rows);

} // namespace keymap
