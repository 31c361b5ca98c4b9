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

} // namespace keymap
