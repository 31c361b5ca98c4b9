/*
 * Turns key rectangles in key units into whole toolbar pixels. The bounding box of all rectangles
 * gives the scale, the largest whole number of pixels a unit that fits both ways; each rectangle
 * is then rounded edge by edge and shifted by one common centring offset. The scale must be
 * settled first, since the row count, the offset and the edges all derive from it.
 */
#include "layoutfit.h"

#include "layoutreader.h"

#include "keymap/keymap.h"

#include <algorithm>
#include <cmath>

namespace layout {

namespace {

struct Bounds
{
    double left = 0, top = 0, right = 0, bottom = 0;
};

Bounds boundsOf(const KeyboardLayout &layout)
{
    // Starts at the first key's corner, not at zero, so that a layout placed away from the origin
    // gets no empty margin. Needs at least one key, which fitLayout checks before the call.
    Bounds bounds {layout.keys[0].rect.x, layout.keys[0].rect.y, layout.keys[0].rect.x,
                   layout.keys[0].rect.y};
    const auto add = [&bounds](const UnitRect &r) {
        bounds.left = std::min(bounds.left, r.x);
        bounds.top = std::min(bounds.top, r.y);
        bounds.right = std::max(bounds.right, r.x + r.w);
        bounds.bottom = std::max(bounds.bottom, r.y + r.h);
    };
    for (const LayoutKey &key : layout.keys) {
        add(key.rect);
        if (key.hasSecondRect)
            add(key.secondRect);
    }
    return bounds;
}

// Half a pixel rounds up; positions are never negative here.
double edge(double units, int pixels)
{
    return std::floor(units * pixels + 0.5);
}

} // namespace

FittedLayout fitLayout(const KeyboardLayout &layout, std::optional<int> height,
                       const std::string &name)
{
    if (layout.keys.empty())
        throw LayoutError(name + ": the layout has no keys");
    const Bounds bounds = boundsOf(layout);
    const double width = bounds.right - bounds.left;
    const double tall = bounds.bottom - bounds.top;
    const int maxRows = height.value_or(MaxToolbarRows);

    const double fitsWide = std::floor(keymap::MapWidth / width);
    const double fitsHigh = std::floor(maxRows / tall);
    FittedLayout fitted;
    // Clamped while still a double: a tiny layout could give a quotient too large for an int.
    // Example: 15 x 5 units in 320 x 120 gives min(21, 24) = 21.
    fitted.unitPixels = int(std::clamp(std::min(fitsWide, fitsHigh), 0.0, 1000.0));
    if (fitted.unitPixels < 1) {
        // Named after the first key that lies outside at one pixel a unit.
        for (const LayoutKey &key : layout.keys) {
            const auto outside = [&](const UnitRect &r) {
                return edge(r.x + r.w - bounds.left, 1) > keymap::MapWidth
                    || edge(r.y + r.h - bounds.top, 1) > maxRows;
            };
            if (outside(key.rect) || (key.hasSecondRect && outside(key.secondRect)))
                throw LayoutError(name + ": row " + std::to_string(key.row) + ", " + key.describe()
                                  + ": lies outside the 320 x " + std::to_string(maxRows)
                                  + " toolbar");
        }
        // Reached when rounding hides the excess: a width of 320.3 units gives scale 0, yet its
        // last edge rounds to 320 and no key counts as outside.
        throw LayoutError(name + ": the layout does not fit the toolbar");
    }

    const int p = fitted.unitPixels;
    const int widthPixels = int(edge(width, p));
    const int heightPixels = int(edge(tall, p));
    fitted.rows = height ? *height : std::min(MaxToolbarRows, int(std::ceil(tall * p)));
    // The added 1 puts an odd spare pixel on the left: 315 pixels wide leaves 5, so left is 3 and
    // the right margin 2.
    const int left = (keymap::MapWidth - widthPixels + 1) / 2;
    const int top = (fitted.rows - heightPixels + 1) / 2;
    const auto place = [&](const UnitRect &r) {
        // Edges are rounded, and sizes taken as their difference. Two keys of 1.25 units at 21
        // pixels have edges 0, 26 and 53, so they are 26 and 27 wide and still meet.
        const int x0 = int(edge(r.x - bounds.left, p)), x1 = int(edge(r.x + r.w - bounds.left, p));
        const int y0 = int(edge(r.y - bounds.top, p)), y1 = int(edge(r.y + r.h - bounds.top, p));
        return PixelRect {left + x0, top + y0, x1 - x0, y1 - y0};
    };
    for (const LayoutKey &key : layout.keys) {
        FittedKey placed;
        placed.rects.push_back(place(key.rect));
        if (key.hasSecondRect)
            placed.rects.push_back(place(key.secondRect));
        fitted.keys.push_back(std::move(placed));
    }
    return fitted;
}

} // namespace layout
