#pragma once

#include "image/bitmap.h"

#include <QRegion>

// The shape of a one-bit mask as a region in the mask's own pixel coordinates: the full
// rectangle with every pixel of the cut value taken away. Built in one go from the rows' runs
// of kept pixels, and shared by every call with an identical mask.
// The cut value comes from the top-left pixel: its bit when that pixel's colour has any red,
// the other bit when it has none, so white is cut from a black-and-white mask in either
// colour-table order. Precondition: a one-bit bitmap with a width above 0.
QRegion RegionFromMask(const image::TBitmap &mask);
