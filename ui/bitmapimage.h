#pragma once

#include "platform/bitmap.h"

#include <QImage>

// Turns the platform's bitmap into an image Qt can draw, pixel for pixel.
namespace ui {

QImage toQImage(const platform::TBitmap &bitmap);

} // namespace ui
