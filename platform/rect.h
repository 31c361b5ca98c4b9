#pragma once

#include <string>

// The one integer rectangle of the program: cells of the key map, caps found in a picture, keys
// fitted into the toolbar. Left and top edges inclusive, width and height in pixels or cells.
namespace platform {

struct Rect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool overlaps(const Rect &other) const
    {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
    bool contains(const Rect &other) const
    {
        return other.x >= x && other.y >= y && other.right() <= right()
            && other.bottom() <= bottom();
    }
    Rect grown(int by) const { return {x - by, y - by, w + 2 * by, h + 2 * by}; }
    // The smallest rectangle holding both; an empty one (w == 0) holds nothing.
    Rect united(const Rect &other) const;
    friend bool operator==(const Rect &, const Rect &) = default;
};

// "x,y wxh", as reports and messages show a rectangle.
std::string rectText(const Rect &rect);

} // namespace platform
