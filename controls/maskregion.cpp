#include "maskregion.h"

#include <QRect>

#include <cstring>
#include <vector>

namespace {

// The bit of the top-left pixel is cut when its colour has any red, the other bit when it has
// none: that settles white as the cut colour of a black-and-white mask whatever the order of
// its colour table and whatever colour the corner is.
unsigned cutValue(const image::TBitmap &mask)
{
    const unsigned cornerBit = (mask.ScanLine(0)[0] >> 7) & 1u;
    const std::uint32_t cornerColour = mask.Pixel(0, 0);
    return (cornerColour & 0xFFu) != 0 ? cornerBit : 1u - cornerBit;
}

// The kept pixels of one row as runs [start, end), within the width.
void keptRuns(const std::uint8_t *row, int width, unsigned cut, std::vector<QRect> &runs, int y)
{
    int start = -1;
    for (int x = 0; x < width; ++x) {
        const bool kept = ((row[x >> 3] >> (7 - (x & 7))) & 1u) != cut;
        if (kept && start < 0) {
            start = x;
        } else if (!kept && start >= 0) {
            runs.emplace_back(start, y, x - start, 1);
            start = -1;
        }
    }
    if (start >= 0)
        runs.emplace_back(start, y, width - start, 1);
}

bool sameSpans(const QRect *a, const QRect *b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (a[i].left() != b[i].left() || a[i].width() != b[i].width())
            return false;
    return true;
}

QRegion buildRegion(const image::TBitmap &mask)
{
    const int width = mask.Width();
    const int height = mask.Height();
    const unsigned cut = cutValue(mask);
    // The region in the form Qt keeps it: bands of rows with the same runs, each band's runs
    // from left to right, the bands from top to bottom. Rows whose runs are those of the row
    // above extend its band.
    std::vector<QRect> rects;
    std::vector<QRect> row;
    std::size_t bandStart = 0;
    std::size_t bandSize = 0;
    int bandEnd = -1; // the row after the band's last one
    for (int y = 0; y < height; ++y) {
        row.clear();
        keptRuns(mask.ScanLine(y), width, cut, row, y);
        if (row.empty())
            continue;
        if (bandEnd == y && bandSize == row.size()
            && sameSpans(&rects[bandStart], row.data(), bandSize)) {
            for (std::size_t i = bandStart; i < bandStart + bandSize; ++i)
                rects[i].setBottom(y);
        } else {
            bandStart = rects.size();
            bandSize = row.size();
            rects.insert(rects.end(), row.begin(), row.end());
        }
        bandEnd = y + 1;
    }
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

} // namespace

QRegion RegionFromMask(const image::TBitmap &mask)
{
    // No rows, or rows with no pixels: nothing to read, and the region is empty.
    if (mask.Height() <= 0 || mask.Width() <= 0)
        return QRegion();

    // The buttons of one window mostly share one mask; they share its region too.
    struct Last
    {
        image::TBitmap mask;
        QRegion region;
    };
    thread_local Last last;
    if (last.region.isEmpty() || !(last.mask == mask)) {
        last.region = buildRegion(mask);
        last.mask = mask;
    }
    return last.region;
}
