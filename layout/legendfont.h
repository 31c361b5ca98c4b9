#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// What drawing a layout needs of a font: one-bit glyph images at a pixel size, so that legends
// come out crisp at the toolbar's few pixels a key. The font engine lives behind this, outside
// the layout model.
namespace layout {

// A glyph's ink, one byte a pixel (0 or 1), row by row, placed against the pen: its top-left
// pixel lies `left` pixels right of the pen and `top` pixels above the baseline.
struct GlyphImage
{
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0; // pixels the pen moves on
    std::vector<std::uint8_t> ink;
};

struct FontMetrics
{
    int ascent = 0; // pixels above the baseline that capitals and digits take
    int descent = 0; // pixels below it
};

class LegendFont
{
public:
    virtual ~LegendFont() = default;
    // The pixel size the font draws for `wanted` (a bitmap font has a few): the largest it has
    // that is not above `wanted`, or its smallest.
    virtual int sizeFor(int wanted) = 0;
    virtual FontMetrics metrics(int size) = 0;
    // No value when the font has no glyph for the character.
    virtual std::optional<GlyphImage> glyph(char32_t character, int size) = 0;
};

} // namespace layout
