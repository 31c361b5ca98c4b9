#pragma once

#include "image/bitmap.h"

#include <QImage>
#include <QSize>

// Turns the platform's bitmap into an image Qt can draw, pixel for pixel.
namespace ui {

QImage toQImage(const image::TBitmap &bitmap);

// Only the top-left part of the bitmap that fits in `limit`: a control that shows a picture
// from its corner never needs more, however large the picture is.
QImage toQImage(const image::TBitmap &bitmap, QSize limit);

} // namespace ui
