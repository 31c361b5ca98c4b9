#pragma once

#include "regions.h"

#include <span>
#include <vector>

namespace detect {

// The smallest notch that makes an L-shaped cap out of a rectangular one.
constexpr int MinNotchSide = 4;

// The zones that cover a cap's shape in `box`, given by its rows' extents [left[y], right[y])
// relative to the box (one entry a row): the box itself, or, when the largest empty rectangle in
// one of its corners is at least MinNotchSide a side and at least a third of the box's width or
// height, the box's two parts beside and beyond that notch, the upper one first. The two cover
// the shape's box without the notch exactly.
std::vector<Box> zonesOfShape(const Box &box, std::span<const int> left,
                              std::span<const int> right);

} // namespace detect
