/*
 * Joins rectangles by their edges and words them for messages.
 */
#include "platform/rect.h"

#include <algorithm>

namespace platform {

Rect Rect::united(const Rect &other) const
{
    if (w <= 0)
        return other;
    if (other.w <= 0)
        return *this;
    const int left = std::min(x, other.x), top = std::min(y, other.y);
    // Sizes are worked out again from the outer edges: x 0, w 2 with x 5, w 3 gives w 8.
    return {left, top, std::max(right(), other.right()) - left,
            std::max(bottom(), other.bottom()) - top};
}

std::string rectText(const Rect &rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.w)
        + "x" + std::to_string(rect.h);
}

} // namespace platform
