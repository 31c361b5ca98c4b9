#pragma once

#include "image/bitmap.h"

#include <array>
#include <string>
#include <vector>

// The arrow buttons' artwork, drawn from its numbers: a 31 x 31 diamond body lit from the upper
// left, the same body turned half a turn for the pressed look, a dark notched arrowhead for
// each direction, and the one-bit diamond mask that shapes every arrow button.
namespace arrowart {

constexpr int Size = 31;

enum class Direction { Up, Down, Left, Right };

// Grey levels of a 31 x 31 picture, row after row from the top.
using Greys = std::array<double, Size * Size>;

bool inDiamond(int x, int y);

// The raised body: outline and shaded face inside the diamond, white outside.
Greys upBody();
// The raised body turned half a turn about the centre: the sunk look.
Greys downBody();
// The share of each pixel that the arrowhead of a direction covers, 0 to 1.
Greys arrowCoverage(Direction direction);

// An up or down image: the body with the arrowhead blended over it, as an 8-bit bitmap whose
// colour table is the 256 greys, so that each pixel's index is its grey level.
image::TBitmap arrowImage(Direction direction, bool pressed);
// One bit per pixel, entry 0 white outside the diamond, entry 1 black inside it.
image::TBitmap diamondMask();

struct NamedBitmap
{
    std::string fileName;
    image::TBitmap bitmap;
};
// The nine bitmaps under the names the editor's resources use.
std::vector<NamedBitmap> allArtwork();

} // namespace arrowart
