/*
 * Paints keys into the map, stores and reloads its raw cells, and describes a single cell.
 * renderRect has clipToToolbar turn window coordinates into cells inside the map, so its fill
 * needs no bounds checks of its own.
 */
#include "keymap.h"

#include "keytable.h"
#include "platform/errors.h"
#include "platform/filestream.h"

#include <algorithm>

namespace keymap {

std::optional<CellRect> clipToToolbar(std::int32_t shapeLeft, std::int32_t shapeTop,
                                      std::int32_t shapeWidth, std::int32_t shapeHeight,
                                      std::int32_t imageLeft, std::int32_t imageTop)
{
    // Formed in 64 bits: window positions and sizes can be any 32-bit values.
    std::int64_t l = std::int64_t(shapeLeft) - imageLeft;
    std::int64_t t = std::int64_t(shapeTop) - imageTop;
    std::int64_t w = shapeWidth;
    std::int64_t h = shapeHeight;
    // A part cut off on the left or top also shortens the extent: l = -5 with w = 20 becomes l =
    // 0, w = 15.
    if (l < 0) {
        w += l;
        l = 0;
    }
    if (t < 0) {
        h += t;
        t = 0;
    }
    // l = 300 with w = 50 is cut to w = 20. A start beyond the right edge makes w negative, which
    // the check below turns into no value.
    if (l + w > MapWidth - 1)
        w = MapWidth - l;
    if (t + h > MapHeight - 1)
        h = MapHeight - t;
    if (w < 1 || h < 1)
        return std::nullopt;
    return CellRect {int(l), int(t), int(w), int(h)};
}

bool renderRect(KeyMapCells &map, int selectedCode, bool locked, std::int32_t shapeLeft,
                std::int32_t shapeTop, std::int32_t shapeWidth, std::int32_t shapeHeight,
                std::int32_t imageLeft, std::int32_t imageTop)
{
    // Both refusals come before the first write, so a false result leaves the map untouched.
    if (!hasKeyEntry(selectedCode))
        return false;
    const auto rect
        = clipToToolbar(shapeLeft, shapeTop, shapeWidth, shapeHeight, imageLeft, imageTop);
    if (!rect)
        return false;
    const std::uint8_t cell = makeKeyCell(selectedCode, locked);
    for (int y = rect->y; y < rect->y + rect->h; ++y) {
        auto *row = map.data() + cellIndex(rect->x, y);
        std::fill(row, row + rect->w, cell);
    }
    return true;
}

void saveMapFile(const KeyMapCells &map, const std::string &path)
{
    platform::writeWholeFile(path, map.data(), map.size());
}

std::size_t loadMapFile(KeyMapCells &map, const std::string &path)
{
    platform::FileReader reader(path);
    // Read into a copy so that a read failing halfway leaves the map as it was.
    KeyMapCells loaded = map;
    const std::size_t count = reader.read(loaded.data(), loaded.size());
    map = loaded;
    return count;
}

std::string hoverText(const KeyMapCells &map, int x, int y)
{
    // The index is not checked, so (x, y) must already lie inside the map.
    const std::uint8_t cell = map[static_cast<std::size_t>(cellIndex(x, y))];
    const int code = keyCellCode(cell);
    // Code 0 skips the table lookup. loadMapFile takes bytes unchecked, so a loaded cell can hold
    // a code without an entry, and keyEntryText then throws.
    std::string text = std::to_string(x) + ":" + std::to_string(y) + " "
        + (code == 0 ? std::string("None") : keyEntryText(code));
    if (keyCellLocked(cell))
        text += " Locked";
    return text;
}

} // namespace keymap
