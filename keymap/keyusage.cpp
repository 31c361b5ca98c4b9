/*
 * Walks key maps cell by cell to tally counts and bounding rectangles, by key code within one map
 * and by pair of old and new cell values between two; neither function keeps state between calls.
 */
#include "keyusage.h"

#include "keytable.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace keymap {

std::vector<KeyUsage> keyUsage(const KeyMapCells &cells, int rows)
{
    rows = std::clamp(rows, 0, MapHeight);
    // A cell's code has seven bits, so 128 slots take every code, with or without a key table
    // entry.
    std::array<KeyUsage, 128> byCode {};
    std::array<CellBounds, 128> bounds {};
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            const std::uint8_t cell = cells[std::size_t(cellIndex(x, y))];
            // Compares the whole cell, so 0x80 passes and is tallied under code 0 as locked.
            if (cell == 0)
                continue;
            KeyUsage &usage = byCode[std::size_t(keyCellCode(cell))];
            ++usage.cells;
            if (keyCellLocked(cell))
                ++usage.lockedCells;
            bounds[std::size_t(keyCellCode(cell))].add(x, y);
        }
    }
    std::vector<KeyUsage> used;
    for (int code = 0; code < 128; ++code) {
        KeyUsage usage = byCode[std::size_t(code)];
        if (usage.cells == 0)
            continue;
        usage.code = code;
        usage.bounds = bounds[std::size_t(code)].rect();
        used.push_back(usage);
    }
    return used;
}

std::vector<CellChange> diffCells(const KeyMapCells &before, const KeyMapCells &after)
{
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::pair<int, CellBounds>> groups;
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            const auto i = std::size_t(cellIndex(x, y));
            if (before[i] == after[i])
                continue;
            // A missing pair starts at count zero. The lock flag is part of the pair, so 0x05
            // turned into 0x85 is a change too.
            auto &group = groups[{before[i], after[i]}];
            ++group.first;
            group.second.add(x, y);
        }
    }
    std::vector<CellChange> changes;
    for (const auto &[key, group] : groups)
        changes.push_back(CellChange {key.first, key.second, group.first, group.second.rect()});
    return changes;
}

} // namespace keymap
