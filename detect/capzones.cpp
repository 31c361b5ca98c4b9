#include "capzones.h"

#include <algorithm>

namespace detect {

std::vector<Box> zonesOfShape(const Box &box, std::span<const int> left, std::span<const int> right)
{
    const int w = box.w, h = box.h;
    if (std::all_of(left.begin(), left.end(), [](int x) { return x == 0; })
        && std::all_of(right.begin(), right.end(), [w](int x) { return x == w; }))
        return {box};
    // The largest empty rectangle in each corner: rows counted from the top or the bottom,
    // its width the narrowest free stretch of those rows on the left or the right.
    struct Notch
    {
        int w = 0, h = 0;
        bool top = false, leftSide = false;
    };
    Notch best;
    for (const bool top : {true, false}) {
        for (const bool leftSide : {true, false}) {
            int width = w;
            for (int rows = 1; rows <= h; ++rows) {
                const std::size_t y = std::size_t(top ? rows - 1 : h - rows);
                width = std::min(width, leftSide ? left[y] : w - right[y]);
                if (width * rows > best.w * best.h && width >= MinNotchSide && rows >= MinNotchSide
                    && (3 * width >= w || 3 * rows >= h))
                    best = {width, rows, top, leftSide};
            }
        }
    }
    if (best.w == 0)
        return {box};
    const int narrowX = box.x + (best.leftSide ? best.w : 0);
    if (best.top)
        return {{narrowX, box.y, w - best.w, best.h}, {box.x, box.y + best.h, w, h - best.h}};
    return {{box.x, box.y, w, h - best.h}, {narrowX, box.bottom() - best.h, w - best.w, best.h}};
}

} // namespace detect
