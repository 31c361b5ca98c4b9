/*
 * Turns a fitted and bound layout into paint zones, a finished key map, or zone-file text. Keys
 * are matched by position alone: index i means the same key in the fitted layout, the binding and,
 * for the text, the source layout, so all of them must hold the same keys in the same order. The
 * map is painted from the zone list, while the text walks the keys itself because it also lists
 * those that paint nothing.
 */
#include "layoutzones.h"

#include "keymap/keytable.h"
#include "keymap/zonefile.h"

namespace layout {

namespace {

bool painted(const KeyBinding &binding)
{
    return binding.source == BindingSource::Named || binding.source == BindingSource::Legends;
}

} // namespace

std::vector<keymap::PaintZone> layoutZones(const FittedLayout &fitted, const LayoutBinding &binding)
{
    std::vector<keymap::PaintZone> zones;
    for (std::size_t i = 0; i < fitted.keys.size(); ++i) {
        const KeyBinding &key = binding.keys[i];
        if (!painted(key))
            continue;
        // A stepped key gives two zones with one code; a key without rectangles gives none.
        for (const PixelRect &r : fitted.keys[i].rects)
            zones.push_back({r.x, r.y, r.w, r.h, key.code, key.locked});
    }
    return zones;
}

keymap::KeyMapCells layoutMap(const FittedLayout &fitted, const LayoutBinding &binding)
{
    keymap::KeyMapCells map {};
    keymap::paintZones(map, layoutZones(fitted, binding));
    return map;
}

std::string layoutZoneText(const KeyboardLayout &layout, const FittedLayout &fitted,
                           const LayoutBinding &binding)
{
    keymap::ZoneWriter writer;
    writer.append("# x y w h key locked, one line a rectangle; tvk paint reads it back\n");
    for (std::size_t i = 0; i < fitted.keys.size(); ++i) {
        const KeyBinding &key = binding.keys[i];
        const LayoutKey &source = layout.keys[i];
        std::string comment = "# row " + std::to_string(source.row) + ": " + quotedLegends(source);
        const char *prefix = "";
        if (key.source == BindingSource::Unknown) {
            prefix = "# ";
            comment += std::string(", ") + noneReasonText(key.reason);
        } else if (key.source == BindingSource::NotAKey) {
            prefix = "# ";
            comment += source.decal ? ", a decal" : ", a ghost";
        }
        // The comment already starts with "# ", so this leaves a comment line, not a zone without
        // numbers.
        if (fitted.keys[i].rects.empty()) {
            writer.append(comment);
            writer.append(", too small for a pixel\n");
            continue;
        }
        for (const PixelRect &r : fitted.keys[i].rects) {
            writer.append(prefix);
            writer.zone(r.x, r.y, r.w, r.h, painted(key) ? keymap::keyName(key.code) : "None",
                        key.locked ? "locked" : "0");
            writer.append("  ");
            writer.append(comment);
            writer.append('\n');
        }
    }
    return writer.text();
}

} // namespace layout
