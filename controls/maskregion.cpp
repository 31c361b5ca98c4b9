#include "maskregion.h"

namespace {

// The bit of the top-left pixel is cut when its colour has any red, the other bit when it has
// none: that settles white as the cut colour of a black-and-white mask whatever the order of
// its colour table and whatever colour the corner is.
unsigned cutValue(const platform::TBitmap &mask)
{
    const unsigned cornerBit = (mask.ScanLine(0)[0] >> 7) & 1u;
    const std::uint32_t cornerColour = mask.Pixel(0, 0);
    return (cornerColour & 0xFFu) != 0 ? cornerBit : 1u - cornerBit;
}

} // namespace

QRegion RegionFromMask(const platform::TBitmap &mask)
{
    const int width = mask.Width();
    const int height = mask.Height();
    QRegion result(0, 0, width, height);
    const int rowBytes = (width + 7) / 8;
    // No rows, or rows with no pixels: nothing to read, and the result is already empty.
    if (height <= 0 || width <= 0)
        return result;

    const unsigned cut = cutValue(mask);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *row = mask.ScanLine(y);
        int runStart = 0;
        int runLength = 0;
        // Every bit of the row's bytes counts, the padding after the last pixel included: a
        // run that goes on past the right edge removes nothing there.
        for (int i = 0; i < rowBytes; ++i) {
            for (int k = 0; k < 8; ++k) {
                const unsigned bit = (row[i] >> (7 - k)) & 1u;
                if (bit == cut) {
                    if (runLength == 0)
                        runStart = 8 * i + k;
                    ++runLength;
                } else if (runLength > 0) {
                    result -= QRegion(runStart, y, runLength, 1);
                    runLength = 0;
                }
            }
        }
        if (runLength > 0)
            result -= QRegion(runStart, y, runLength, 1);
    }
    return result;
}
