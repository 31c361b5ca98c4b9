/*
 * Looks for likely mistakes in a key map and for bound cells that a picture doesn't cover.
 * checkMap joins two views of the same rows, the patches from findPatches and the totals per key
 * from keyUsage, adds a scan for lone None cells and sorts the findings by position. cellsOutside
 * counts the bound cells beyond a picture's size and gathers their codes; cellsOutsideText words
 * that result and needs the same columns and rows.
 */
#include "keymap/mapcheck.h"

#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/zones.h"

#include "platform/convert.h"

#include <array>

#include <algorithm>
#include <iterator>
#include <map>
#include <tuple>

namespace keymap {

namespace {

// Smaller patches are hard to hit on the toolbar and usually left over from a repainting.
constexpr int MinPatchCells = 9;

} // namespace

std::vector<MapFinding> checkMap(const KeyMapCells &cells, int rows)
{
    std::vector<MapFinding> findings;
    const auto patches = findPatches(cells, rows);
    // Holds pointers into patches, which must stay unchanged until the loop over byCode is done.
    std::map<int, std::vector<const Patch *>> byCode;
    for (const auto &patch : patches)
        byCode[patch.code].push_back(&patch);
    const auto usage = keyUsage(cells, rows);

    for (const auto &[code, list] : byCode) {
        const Patch &first = *list.front();
        // The result is dereferenced below, which relies on each code with a patch having an entry
        // in usage; both must come from the same cells and rows.
        const auto used = std::find_if(usage.begin(), usage.end(),
                                       [code = code](const auto &u) { return u.code == code; });
        const std::string where
            = std::to_string(used->cells) + " cells in " + platform::rectText(used->bounds);
        if (!hasKeyEntry(code)) {
            findings.push_back(
                {first.firstX, first.firstY, true,
                 "code " + std::to_string(code) + " has no entry in the key table: " + where});
            // One error stands for the whole key: its splits and small patches aren't reported as
            // well.
            continue;
        }
        const std::string name = keyName(code) + " (code " + std::to_string(code) + ")";
        if (code == PlaceholderCode) {
            findings.push_back({first.firstX, first.firstY, false,
                                name + " is the placeholder and binds no key: " + where});
        }
        if (list.size() > 1) {
            std::string parts;
            for (const auto *patch : list)
                parts += (parts.empty() ? "" : "; ") + platform::rectText(patch->bounds);
            findings.push_back({first.firstX, first.firstY, false,
                                name + " is split into " + std::to_string(list.size())
                                    + " separate patches: " + parts});
        }
        // One cell is a stray, 2 to 8 cells are a small patch, 9 or more pass. This adds to the
        // split warning: a key with patches of 20 and 3 cells gets both.
        for (const auto *patch : list) {
            if (patch->cells == 1) {
                findings.push_back(
                    {patch->firstX, patch->firstY, false, name + ": a stray single cell"});
            } else if (patch->cells < MinPatchCells) {
                findings.push_back({patch->firstX, patch->firstY, false,
                                    name + ": a patch of only " + std::to_string(patch->cells)
                                        + " cells in " + platform::rectText(patch->bounds)});
            }
        }
    }
    // A lone None cell amid keys is a dead spot on a button, most likely a slip of a stroke.
    const auto codeAt
        = [&](int x, int y) { return keyCellCode(cells[std::size_t(cellIndex(x, y))]); };
    // Stays one cell inside the map so that all four neighbours exist; with fewer than three rows
    // nothing is scanned.
    for (int y = 1; y + 1 < rows; ++y) {
        for (int x = 1; x + 1 < MapWidth; ++x) {
            if (codeAt(x, y) != 0)
                continue;
            const int around[4]
                = {codeAt(x - 1, y), codeAt(x + 1, y), codeAt(x, y - 1), codeAt(x, y + 1)};
            // One None neighbour is enough to drop the cell, so a gap of two adjoining cells isn't
            // reported. Diagonal neighbours don't count.
            if (std::find(std::begin(around), std::end(around), 0) != std::end(around))
                continue;
            const bool oneKey = std::all_of(std::begin(around), std::end(around),
                                            [&](int code) { return code == around[0]; });
            const std::string amid = oneKey
                ? keyName(around[0]) + " (code " + std::to_string(around[0]) + ")"
                : std::string("several keys");
            findings.push_back({x, y, false, "a stray single None cell amid " + amid});
        }
    }
    // Findings were gathered key by key; the stable sort keeps that order among those at the same
    // cell, a split warning before a small patch.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const MapFinding &a, const MapFinding &b) {
                         return std::tie(a.y, a.x) < std::tie(b.y, b.x);
                     });
    return findings;
}

CellsOutside cellsOutside(const KeyMapCells &cells, int columns, int rows)
{
    CellsOutside outside;
    std::array<bool, KeyCount + 15> seen {};
    // Only the cells beyond the picture are looked at: none, for a full 320 x 120 picture.
    const int inColumns = std::clamp(columns, 0, MapWidth);
    const int inRows = std::clamp(rows, 0, MapHeight);
    for (int y = 0; y < MapHeight; ++y) {
        const bool below = y >= inRows;
        const std::uint8_t *row = cells.data() + cellIndex(0, y);
        // Below the picture the whole row counts, so a cell both below and to the right goes to
        // below alone. For a 300 x 80 picture, rows 0 to 79 are read from column 300 and rows 80
        // to 119 from column 0.
        for (int x = below ? 0 : inColumns; x < MapWidth; ++x) {
            const int code = keyCellCode(row[x]);
            if (code == 0)
                continue;
            ++(below ? outside.below : outside.right);
            seen[std::size_t(code)] = true;
        }
    }
    for (int code = 1; code < int(seen.size()); ++code) {
        if (seen[std::size_t(code)])
            outside.codes.push_back(code);
    }
    return outside;
}

std::string cellsOutsideText(const CellsOutside &outside, int columns, int rows)
{
    if (outside.below == 0 && outside.right == 0)
        return {};
    const auto cells = [](int count) {
        return platform::groupedDigits(std::uint64_t(count)) + (count == 1 ? " cell" : " cells");
    };
    std::string keys;
    const std::size_t named = std::min<std::size_t>(outside.codes.size(), 3);
    // Two keys give "A and B", three "A, B and C". With five, the last key isn't among the three
    // named, so they are joined by commas and " and 2 more" follows.
    for (std::size_t i = 0; i < named; ++i) {
        keys += (i == 0                              ? ""
                     : i + 1 == outside.codes.size() ? " and "
                                                     : ", ")
            + keyName(outside.codes[i]);
    }
    if (outside.codes.size() > named)
        keys += " and " + std::to_string(outside.codes.size() - named) + " more";
    std::string text;
    if (outside.below > 0) {
        text = cells(outside.below) + " of " + keys + " lie below the picture's "
            + std::to_string(rows) + (rows == 1 ? " row" : " rows")
            + ", which the toolbar leaves out";
    }
    if (outside.right > 0) {
        // The keys are named once, in the first clause; a second clause gives its count alone.
        text += (text.empty() ? cells(outside.right) + " of " + keys : "; " + cells(outside.right))
            + " lie right of the picture's " + std::to_string(columns)
            + " columns, where the toolbar shows no picture";
    }
    return text;
}

} // namespace keymap
