#include "zonelist.h"

#include "keytable.h"
#include "keyusage.h"

#include <algorithm>
#include <map>
#include <string>

namespace keymap {

bool paintZone(KeyMapCells &map, const PaintZone &zone)
{
    // Codes with an entry go through the editor's own Render, so that the two cannot differ.
    if (hasKeyEntry(zone.code))
        return renderRect(map, zone.code, zone.locked, zone.x, zone.y, zone.w, zone.h, 0, 0);
    const auto rect = clipToToolbar(zone.x, zone.y, zone.w, zone.h, 0, 0);
    if (!rect)
        return false;
    const std::uint8_t cell = makeKeyCell(zone.code, zone.locked);
    for (int y = rect->y; y < rect->y + rect->h; ++y) {
        auto *row = map.data() + cellIndex(rect->x, y);
        std::fill(row, row + rect->w, cell);
    }
    return true;
}

void paintZones(KeyMapCells &map, const std::vector<PaintZone> &zones)
{
    for (const auto &zone : zones)
        paintZone(map, zone);
}

} // namespace keymap
