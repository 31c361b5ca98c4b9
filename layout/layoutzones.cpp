/*
 * Turns a fitted and bound layout into paint zones, and from these into a key map or into text
 * that can be edited and painted again. The fitted keys, the bindings and, for the text, the
 * layout's keys are matched by index alone, so all must come from the same layout in the same
 * order.
 */
#include "layoutzones.h"

#include "keymap/keytable.h"

namespace layout {

namespace {

// Decides for both outputs which keys paint, so that the zones and the text agree.
bool painted(const KeyBinding &binding)
{
    return binding.source == BindingSource::Named || binding.source == BindingSource::Legends;
}

std::string nameOf(int code)
{
    const std::string &text = keymap::keyEntryText(code);
    // Keeps what precedes the first space, or the whole entry when it has none.
    return text.substr(0, text.find(' '));
}

} // namespace

std::vector<keymap::PaintZone> layoutZones(const FittedLayout &fitted, const LayoutBinding &binding)
{
    std::vector<keymap::PaintZone> zones;
    for (std::size_t i = 0; i < fitted.keys.size(); ++i) {
        const KeyBinding &key = binding.keys[i];
        if (!painted(key))
            continue;
        // One zone for each rectangle, so a stepped key gives two with the same code.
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
    std::string text = "# x y w h key locked, one line a rectangle; tvk paint reads it back\n";
    for (std::size_t i = 0; i < fitted.keys.size(); ++i) {
        const KeyBinding &key = binding.keys[i];
        const LayoutKey &source = layout.keys[i];
        std::string comment = "# row " + std::to_string(source.row) + ": " + quotedLegends(source);
        const char *prefix = "";
        // The prefix turns the whole line into a comment, yet its coordinates stay: removing the
        // "# " and replacing None binds the key.
        if (key.source == BindingSource::Unknown) {
            prefix = "# ";
            comment += ", no entry in the key list";
        } else if (key.source == BindingSource::NotAKey) {
            prefix = "# ";
            // A key that is both decal and ghost is called a decal.
            comment += source.decal ? ", a decal" : ", a ghost";
        }
        for (const PixelRect &r : fitted.keys[i].rects) {
            text += prefix + std::to_string(r.x) + ' ' + std::to_string(r.y) + ' '
                + std::to_string(r.w) + ' ' + std::to_string(r.h) + ' '
                + (painted(key) ? nameOf(key.code) : std::string("None")) + ' '
                + (key.locked ? "locked" : "0") + "  " + comment + '\n';
        }
    }
    return text;
}

} // namespace layout
