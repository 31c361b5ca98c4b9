#pragma once

#include "platform/rect.h"

#include "keyboardlayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Fitting a layout into the toolbar: the layout's bounding box at the largest whole number of
// pixels a key unit that fits 320 wide and the toolbar's height, centred. Every key edge falls
// on a whole pixel, round(units * pixels), so that neighbours meet without overlap or gap.
namespace layout {

// A rectangle of toolbar pixels.
using PixelRect = platform::Rect;

struct FittedKey
{
    // The key's whole pitch: one rectangle, two for a stepped key; none for a key too small to
    // take a pixel. A rotated key's pixels (those whose centres lie on it) as rectangles, row
    // runs joined where they line up.
    std::vector<PixelRect> rects;
    bool rotated = false;
    // A rotated key's cap: the pixels of `capBounds` whose centres lie on the key less a pixel
    // on its right and bottom sides as turned, one byte a pixel, row by row.
    PixelRect capBounds;
    std::vector<std::uint8_t> cap;
};

struct FittedLayout
{
    int unitPixels = 0; // pixels a key unit
    int rows = 0; // the toolbar's height
    std::vector<FittedKey> keys; // in the layout's order
    // What a user should know: keys too small for a pixel.
    std::vector<std::string> notes;
};

constexpr int MaxToolbarRows = 120;

// Fits `layout` into 320 x `height` pixels, or, without a height, into 320 x 120 with as many
// rows as the layout takes at that scale (rounded up). Throws LayoutError, named after `name`,
// for a layout without keys, one that does not fit at one pixel a unit (saying the size it
// needs) and one whose width or height rounds to no pixel.
FittedLayout fitLayout(const KeyboardLayout &layout, std::optional<int> height,
                       const std::string &name);

} // namespace layout
