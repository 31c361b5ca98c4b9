#pragma once

#include "regions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace detect {

// The smallest notch that makes an L-shaped cap out of a rectangular one.
constexpr int MinNotchSide = 4;

// The notch that makes a cap's shape an L, given the shape's box and its rows' extents
// [left[y], right[y]) relative to the box (one entry a row): the largest empty rectangle in a
// corner of the box, at least MinNotchSide a side and at least a third of the box's width or
// height, when exactly one corner has such a notch. A shape cut away at two corners or more
// (a plus-shaped pad) has none. In the picture's coordinates.
std::optional<Box> lNotch(const Box &box, std::span<const int> left, std::span<const int> right);

// The two parts of `box` beside and beyond its corner `notch`, the upper one first; together
// they cover the box without the notch exactly.
std::vector<Box> lParts(const Box &box, const Box &notch);

// The zones that cover a cap's shape in `box`, given as for lNotch: the box itself, or the
// two parts of an L.
std::vector<Box> zonesOfShape(const Box &box, std::span<const int> left,
                              std::span<const int> right);

// What coverShape is given for each pixel of the box.
enum class Cell : std::uint8_t {
    Forbidden, // a zone may not take it (another cap's pixel, another cap's zone)
    Free, // a zone may take it
    Needed, // a zone must take it (the cap's own pixel)
};

// Rectangles in `box`, as few as a greedy pass finds, that take every Needed cell and no
// Forbidden one, and do not overlap each other; `cells` holds the box's cells row by row.
// Rows are joined top down into rectangles, and columns left to right; the way of fewer
// rectangles is kept, rows on a tie. In reading order.
std::vector<Box> coverShape(const Box &box, std::span<const Cell> cells);

} // namespace detect
