#pragma once

#include "keyboardlayout.h"
#include "layoutbinding.h"
#include "layoutfit.h"
#include "legendfont.h"

#include "image/bitmap.h"

#include <functional>
#include <string>
#include <vector>

// The toolbar picture of a fitted layout: the background, each cap filled with its colour and
// outlined darker, inset by a pixel on its right and bottom so that neighbours are seen apart,
// and its legends in their colours at their places, a pixel of the face from the outline where
// the face has room for it. A legend never leaves its cap. One too long for it first takes a
// smaller strike of the font, then wraps at a word onto the lines the cap has room for, then
// takes its usual abbreviation or the key's symbol, and is cut only last; a front legend that
// finds no line of its own is dropped, then the shifted legend of a pair. Keys labelled alike
// are shortened alike, and keys labelled differently are never drawn with the same pixels. The
// arrows and the keyboard symbols the font lacks are drawn as shapes; a character the font
// cannot draw is left out.
namespace layout {

// The 320 x rows picture, 24 bits a pixel. `notes`, when given, receives one note naming the
// characters the font could not draw.
image::TBitmap drawLayout(const KeyboardLayout &layout, const FittedLayout &fitted,
                          const LayoutBinding &binding, LegendFont &font,
                          std::vector<std::string> *notes = nullptr);

// The pixel size asked of the font for a legend of the format's size `legendSize` (1 to 9, 3
// the usual) on caps of `unitPixels` pixels a unit.
int legendPixelSize(int unitPixels, int legendSize);

// The legend as it fits `width` pixels, given how wide a text is drawn: itself, its usual
// abbreviation, or its first characters; empty when not one character fits.
std::u32string fitLegend(const std::string &legend, int width,
                         const std::function<int(const std::u32string &)> &textWidth);

} // namespace layout
