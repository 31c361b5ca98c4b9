#pragma once

#include "platform/bitmap.h"

#include <cstdint>
#include <vector>

// A picture split into its regions of one colour, the ground on which key caps are found: every
// pixel gets the label of the 4-connected region it belongs to, and every region its box, its
// size and how much of the picture's border it covers.
namespace detect {

// A rectangle of pixels; right and bottom are exclusive.
struct Box
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool overlaps(const Box &other) const
    {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
    bool contains(const Box &other) const
    {
        return other.x >= x && other.y >= y && other.right() <= right()
            && other.bottom() <= bottom();
    }
    Box grown(int by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
    // The smallest box holding both; an empty box (w == 0) holds nothing.
    Box united(const Box &other) const;
    friend bool operator==(const Box &, const Box &) = default;
};

// Whether two colours (0x00BBGGRR) are of one colour: no channel differs by more than
// `tolerance`.
inline bool sameColour(std::uint32_t a, std::uint32_t b, int tolerance)
{
    if (a == b)
        return true;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

class Regions
{
public:
    struct Region
    {
        Box box;
        int pixels = 0;
        int borderPixels = 0; // pixels on the picture's outermost rows and columns
        int seed = 0; // the index of its first pixel in reading order
    };

    // Splits the picture: two 4-neighbours are joined when they are of one colour, so a region
    // may drift through a gradient whose steps stay within the tolerance.
    Regions(const platform::TBitmap &picture, int tolerance);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int labelAt(int index) const { return m_labels[std::size_t(index)]; }
    const std::vector<Region> &regions() const { return m_regions; }
    // The region that covers the most border pixels (the first of those in reading order); -1
    // for an empty picture.
    int background() const { return m_background; }

    // The pixels (indices) that `region` wholly encloses: those of other regions from which no
    // 8-connected path of pixels not in it leads out of its box. Rising order.
    std::vector<int> holes(int region) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::int32_t> m_labels;
    std::vector<Region> m_regions;
    int m_background = -1;
};

} // namespace detect
