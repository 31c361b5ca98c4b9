#pragma once

#include "keymap/keymap.h"

#include <string>
#include <vector>

// What is likely a mistake in a key map: codes without an entry, the placeholder in use, a key
// split into several patches, patches too small to hit, stray single cells.
namespace keymap {

struct MapFinding
{
    int x = 0;
    int y = 0;
    bool error = false;
    std::string text;
};

// A finding at the first cell of its patch (or at the cell itself): `error` for codes without
// an entry, a warning otherwise; by row, then column.
std::vector<MapFinding> checkMap(const KeyMapCells &cells, int rows);

// The bound cells (code other than None) that a picture of `columns` x `rows` pixels leaves
// without a picture under them: those below its rows, which a toolbar file leaves out, and those
// right of its columns, where the toolbar shows white.
struct CellsOutside
{
    int below = 0;
    int right = 0;
    std::vector<int> codes; // the keys they belong to, by code
};
CellsOutside cellsOutside(const KeyMapCells &cells, int columns, int rows);

// "800 cells of KBD_esc and KBD_1 lie below the picture's 80 rows, which the toolbar leaves
// out", naming at most three keys; empty when no cell lies outside.
std::string cellsOutsideText(const CellsOutside &outside, int columns, int rows);

} // namespace keymap
