/*
 * Reads a grid of key cells as rectangles and as connected patches, two separate results that
 * share no state. The rectangles come from one pass down the rows that joins equal runs; the
 * patches come from a flood fill started at a key's first unvisited cell. Both clamp the row count
 * first, so a negative count gives an empty result and one too large stops at the map's last row.
 */
#include "zones.h"

#include "keytable.h"

#include <algorithm>

namespace keymap {

std::vector<Zone> coverZones(const KeyMapCells &cells, int rows)
{
    rows = std::clamp(rows, 0, MapHeight);
    std::vector<Zone> zones;
    // Zones still open at the row above, by index into `zones`; a row's runs are found left to
    // right, so the open zones stay ordered by their left column.
    std::vector<std::size_t> open;
    std::vector<std::size_t> next;
    for (int y = 0; y < rows; ++y) {
        next.clear();
        std::size_t scan = 0;
        int x = 0;
        while (x < MapWidth) {
            const std::uint8_t value = cells[std::size_t(cellIndex(x, y))];
            int end = x + 1;
            while (end < MapWidth && cells[std::size_t(cellIndex(end, y))] == value)
                ++end;
            if (value != 0) {
                // Open zones left of this run can match no later run either, so `scan` never goes
                // back within a row.
                while (scan < open.size() && zones[open[scan]].rect.x < x)
                    ++scan;
                Zone *above = scan < open.size() ? &zones[open[scan]] : nullptr;
                // A run of another width starts a new zone: value 5 in columns 0 to 3, then in 0
                // to 2 below, gives two zones. The upper one is not put in `next`, so no later row
                // can extend it.
                if (above && above->rect.x == x && above->rect.w == end - x
                    && above->cell == value) {
                    ++above->rect.h;
                    next.push_back(open[scan]);
                } else {
                    // This may move the elements of `zones`, so `above` must not be used after it;
                    // `open` and `next` hold indices for the same reason.
                    zones.push_back(Zone {CellRect {x, y, end - x, 1}, value});
                    next.push_back(zones.size() - 1);
                }
            }
            x = end;
        }
        open.swap(next);
    }
    // Zones are made in reading order of their top-left cells, which is the order promised.
    return zones;
}

std::vector<Patch> findPatches(const KeyMapCells &cells, int rows)
{
    rows = std::clamp(rows, 0, MapHeight);
    std::vector<Patch> patches;
    std::vector<bool> seen(MapCells, false);
    std::vector<int> stack;
    for (int start = 0; start < rows * MapWidth; ++start) {
        const int code = keyCellCode(cells[std::size_t(start)]);
        if (code == 0 || seen[std::size_t(start)])
            continue;
        Patch patch;
        patch.code = code;
        patch.firstX = start % MapWidth;
        patch.firstY = start / MapWidth;
        CellBounds bounds;
        seen[std::size_t(start)] = true;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int index = stack.back();
            stack.pop_back();
            const int x = index % MapWidth;
            const int y = index / MapWidth;
            ++patch.cells;
            if (keyCellLocked(cells[std::size_t(index)]))
                ++patch.lockedCells;
            bounds.add(x, y);
            const auto visit = [&](int nx, int ny) {
                // Rows from `rows` on are out of reach, so two arms that meet only below that
                // limit are two patches.
                if (nx < 0 || nx >= MapWidth || ny < 0 || ny >= rows)
                    return;
                const int n = cellIndex(nx, ny);
                if (!seen[std::size_t(n)] && keyCellCode(cells[std::size_t(n)]) == code) {
                    // Marked when pushed, not when popped, so a cell reached from two neighbours
                    // is counted once.
                    seen[std::size_t(n)] = true;
                    stack.push_back(n);
                }
            };
            visit(x - 1, y);
            visit(x + 1, y);
            visit(x, y - 1);
            visit(x, y + 1);
        }
        patch.bounds = bounds.rect();
        patches.push_back(patch);
    }
    return patches;
}

} // namespace keymap
