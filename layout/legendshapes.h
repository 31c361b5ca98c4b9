#pragma once

#include "legendfont.h"

#include <optional>

// Keyboard symbols drawn as shapes of their own, for the small sizes at which the bitmap fonts
// have no glyph for them (and, for the four arrows, at every size, so that they point their way
// with a shaft and a head whatever the font holds).
namespace layout {

// Whether `c` is one of the four arrows, always drawn as a shape.
bool isArrow(char32_t c);

// The shape of `c` for capitals `ascent` pixels high, placed like a glyph (centred on the
// capitals' height); no value for a character without a shape of its own. A compact shape is
// no higher than the capitals (an arrow 5 pixels long at the least), for a line with no room
// above or below them.
std::optional<GlyphImage> symbolShape(char32_t c, int ascent, bool compact = false);

} // namespace layout
