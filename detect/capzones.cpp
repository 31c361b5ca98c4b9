/*
 * Turns the shape of a cap into the rectangles that serve as its zones, in two independent ways.
 * zonesOfShape knows only where each row starts and ends, and gives the two parts of an L or else
 * the plain box. coverShape reads a map of cells and covers the Needed ones without taking in a
 * Forbidden one. Either way the rectangles do not overlap and upper ones come first.
 */
#include "capzones.h"

#include <algorithm>

namespace detect {

// left[y] is the free width before row y's pixels and right[y] the column just past them, both
// counted from the box's left edge, with an entry for each of the box's rows. Gaps inside a row do
// not show here.
std::optional<Box> lNotch(const Box &box, std::span<const int> left, std::span<const int> right)
{
    const int w = box.w, h = box.h;
    // The largest empty rectangle in each corner: rows counted from the top or the bottom,
    // its width the narrowest free stretch of those rows on the left or the right.
    struct Notch
    {
        int w = 0, h = 0;
        bool top = false, leftSide = false;
    };
    Notch best;
    int corners = 0;
    for (const bool top : {true, false}) {
        for (const bool leftSide : {true, false}) {
            Notch here;
            int width = w;
            for (int rows = 1; rows <= h; ++rows) {
                const std::size_t y = std::size_t(top ? rows - 1 : h - rows);
                width = std::min(width, leftSide ? left[y] : w - right[y]);
                // Width can only shrink as rows are added, so the largest area may come midway: in
                // a 12 x 12 box with left 5 for six rows, then 0, it is 5 x 6 = 30. On equal areas
                // the one with fewer rows stays.
                if (width * rows > here.w * here.h && width >= MinNotchSide && rows >= MinNotchSide
                    && (3 * width >= w || 3 * rows >= h))
                    here = {width, rows, top, leftSide};
            }
            if (here.w > 0) {
                ++corners;
                best = here;
            }
        }
    }
    // Two notches leave a shape, such as a T, that the two parts of an L cannot describe.
    if (corners != 1)
        return std::nullopt;
    return Box {best.leftSide ? box.x : box.right() - best.w,
                best.top ? box.y : box.bottom() - best.h, best.w, best.h};
}

// Box {10, 20, 12, 12} with notch {10, 20, 5, 6} gives {15, 20, 7, 6} above {10, 26, 12, 6}.
std::vector<Box> lParts(const Box &box, const Box &notch)
{
    const int narrowX = notch.x == box.x ? notch.right() : box.x;
    const int narrowW = box.w - notch.w;
    if (notch.y == box.y)
        return {{narrowX, box.y, narrowW, notch.h},
                {box.x, notch.bottom(), box.w, box.h - notch.h}};
    return {{box.x, box.y, box.w, box.h - notch.h}, {narrowX, notch.y, narrowW, notch.h}};
}

std::vector<Box> zonesOfShape(const Box &box, std::span<const int> left, std::span<const int> right)
{
    if (const std::optional<Box> notch = lNotch(box, left, right))
        return lParts(box, *notch);
    return {box};
}

namespace {

// The rows of a box of cells joined top down into rectangles: each row's stretches of cells
// that hold Needed ones between Forbidden ones, trimmed to their Needed cells, widen an
// open rectangle above them while it takes no Forbidden cell, or start one.
std::vector<Box> coverByRows(int w, int h, std::span<const Cell> cells)
{
    // Forbidden cells counted over every rectangle from the corner, for the test of a
    // widened rectangle.
    std::vector<int> forbidden(std::size_t(w + 1) * std::size_t(h + 1), 0);
    // Counts the Forbidden cells left of column x and above row y; row 0 and column 0 stay zero,
    // so the sums need no edge case.
    const auto sum = [&](int x, int y) -> int & {
        return forbidden[std::size_t(y) * std::size_t(w + 1) + std::size_t(x)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum(x + 1, y + 1) = sum(x, y + 1) + sum(x + 1, y) - sum(x, y)
                + (cells[std::size_t(y) * std::size_t(w) + std::size_t(x)] == Cell::Forbidden);
    const auto clear = [&](const Box &r) {
        return sum(r.right(), r.bottom()) - sum(r.x, r.bottom()) - sum(r.right(), r.y)
            + sum(r.x, r.y)
            == 0;
    };

    std::vector<Box> done, open, next;
    const auto overlapsOwn = [&](const Box &r, const Box *self) {
        for (const std::vector<Box> *list : {&done, &open, &next})
            for (const Box &other : *list)
                if (&other != self && other.w > 0 && other.overlaps(r))
                    return true;
        return false;
    };
    for (int y = 0; y < h; ++y) {
        const Cell *row = cells.data() + std::size_t(y) * std::size_t(w);
        next.clear();
        for (int x = 0; x < w;) {
            if (row[x] == Cell::Forbidden) {
                ++x;
                continue;
            }
            int first = -1, last = -1;
            for (; x < w && row[x] != Cell::Forbidden; ++x)
                if (row[x] == Cell::Needed) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            if (first < 0)
                continue;
            bool widened = false;
            for (Box &r : open) {
                // Abutting columns are enough: with right() 5, a stretch starting at 5 is tried,
                // one starting at 6 is not.
                if (r.w == 0 || r.right() <= first - 1 || last + 1 < r.x)
                    continue;
                const int x0 = std::min(r.x, first), x1 = std::max(r.right(), last + 1);
                const Box wider {x0, r.y, x1 - x0, y + 1 - r.y};
                // Widening also adds columns in the rows above, so the whole rectangle is tested,
                // not just row y.
                if (clear(wider) && !overlapsOwn(wider, &r)) {
                    next.push_back(wider);
                    r.w = 0; // taken on into the next row
                    widened = true;
                    break;
                }
            }
            // A new one-row rectangle needs no overlap test: open ones end in the row above, and
            // those in next cannot cross the Forbidden cells that separate stretches.
            if (!widened)
                next.push_back({first, y, last + 1 - first, 1});
        }
        for (const Box &r : open)
            if (r.w > 0)
                done.push_back(r);
        std::swap(open, next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

} // namespace

std::vector<Box> coverShape(const Box &box, std::span<const Cell> cells)
{
    const int w = box.w, h = box.h;
    std::vector<Box> byRows = coverByRows(w, h, cells);
    std::vector<Cell> turned(cells.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            turned[std::size_t(x) * std::size_t(h) + std::size_t(y)]
                = cells[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    std::vector<Box> byColumns = coverByRows(h, w, turned);
    for (Box &r : byColumns)
        r = {r.y, r.x, r.h, r.w};
    // Joining by columns can take fewer rectangles for the same cells; on a tie the cover by rows
    // stays.
    std::vector<Box> &best = byColumns.size() < byRows.size() ? byColumns : byRows;
    for (Box &r : best)
        r = {r.x + box.x, r.y + box.y, r.w, r.h};
    std::sort(best.begin(), best.end(),
              [](const Box &a, const Box &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return best;
}

} // namespace detect
