#pragma once

#include "image/bitmap.h"

// The picture the cap finder groups into regions, and the tolerance it groups them with. A
// drawn toolbar's faces are flat, or change by small steps (a gradient, an anti-aliased edge);
// a picture that went through a JPEG, a dithered palette, a noisy or textured ground has many
// of its pixels in rough specks instead: tiny regions of one exact colour whose pixels stand
// out from their neighbours (not on the line between the neighbours on either side, as in a
// gradient). Then every speck's pixel is smoothed, to the mean colour of the calmest of the
// four squares that have it in a corner (Kuwahara's filter), which keeps the edges between
// faces where they are; the faces' own pixels stay as they are. Squares of 3 x 3 fit in the
// gaps of a tight layout; where they leave more than half the picture still rough beyond the
// tolerance, the noise is too strong for them, and squares of 5 x 5 are taken.
namespace detect {

// The tolerance for a picture whose faces are flat.
constexpr int FlatTolerance = 10;
// A speck: a region of one exact colour of fewer pixels than this.
constexpr int SpeckPixels = 16;
// The side of the squares a speck's pixel is smoothed over, and of those for noise too strong
// for them.
constexpr int SmoothingSide = 3, StrongSmoothingSide = 5;

struct Cleaning
{
    // Whether at least a quarter of the pixels are rough specks: then every speck is
    // smoothed, and the tolerance is what is left of the noise.
    bool noisy = false;
    image::TBitmap smoothed; // the pixels read, specks smoothed; empty unless noisy
    int tolerance = FlatTolerance;
};

// How the first `width` x `height` pixels of the picture (at most its own) are to be read.
Cleaning clean(const image::TBitmap &picture, int width, int height);

} // namespace detect
