#pragma once

#include "image/pngwriter.h"

#include <cstdint>
#include <string>

// A 3 x 5 pixel font of capitals, small letters, digits and the punctuation of the key table,
// for the labels and the legend of a preview, so that key names are drawn as the key list spells
// them. Other characters are drawn as a chequered box.
namespace image {

constexpr int GlyphWidth = 3;
constexpr int GlyphHeight = 5;
constexpr int GlyphAdvance = 4; // one column of space between characters

// The width in image pixels of `text` drawn at `size` image pixels a font pixel.
int textWidth(const std::string &text, int size);

// Draws `text` with its top-left corner at (x, y); parts outside the image are left out.
void drawText(RgbImage &image, int x, int y, const std::string &text, int size,
              std::uint32_t color);

} // namespace image
