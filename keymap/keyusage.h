#pragma once

#include "keymap.h"

#include <cstdint>
#include <string>
#include <vector>

// What a key map binds, key by key, and how two key maps differ: the numbers behind the
// command-line companion's info and diff.
namespace keymap {

// The cells of one key code (lock flag ignored).
struct KeyUsage
{
    int code = 0;
    int cells = 0;
    int lockedCells = 0;
    CellRect bounds;
};

// Every code with cells in rows 0 to rows - 1, by code; code 0 only for its locked cells (0x80),
// since an unlocked 0x00 cell binds nothing.
std::vector<KeyUsage> keyUsage(const KeyMapCells &cells, int rows);

// The cells that hold `before` in one map and `after` in the other.
struct CellChange
{
    std::uint8_t before = 0;
    std::uint8_t after = 0;
    int cells = 0;
    CellRect bounds;
};

// The cells that differ between two maps, grouped by old and new cell value, ordered by those.
std::vector<CellChange> diffCells(const KeyMapCells &before, const KeyMapCells &after);

} // namespace keymap
