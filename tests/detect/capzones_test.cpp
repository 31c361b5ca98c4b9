// A cap's zones from its shape: one box, or two where a notch in a corner makes it an L.
#include "printbox.h"

#include "detect/capzones.h"

#include <gtest/gtest.h>

#include <vector>

using detect::Box;

namespace {

// The rows' extents, relative to the box, of `box` without the pixels of `notch` (given
// relative to the box too, and reaching its left or its right side; empty: none).
struct Shape
{
    std::vector<int> left, right;
};

Shape cut(const Box &box, const Box &notch)
{
    Shape shape {std::vector<int>(std::size_t(box.h), 0),
                 std::vector<int>(std::size_t(box.h), box.w)};
    for (int y = notch.y; y < notch.bottom(); ++y) {
        if (notch.x == 0)
            shape.left[std::size_t(y)] = notch.w;
        else
            shape.right[std::size_t(y)] = notch.x;
    }
    return shape;
}

TEST(ZonesOfShape, ANotchLargeEnoughInAnyCornerSplitsTheCapInTwoUpperFirst)
{
    const Box box {40, 4, 30, 36};
    const struct
    {
        const char *name;
        Box notch; // relative to the box; empty: none
        std::vector<Box> zones;
    } cases[] = {
        {"a rectangle", {}, {box}},
        {"an ISO Enter: the notch bottom left",
         {0, 17, 6, 19},
         {{40, 4, 30, 17}, {46, 21, 24, 19}}},
        {"top left", {0, 0, 10, 8}, {{50, 4, 20, 8}, {40, 12, 30, 28}}},
        {"top right", {20, 0, 10, 8}, {{40, 4, 20, 8}, {40, 12, 30, 28}}},
        {"bottom right", {20, 30, 10, 6}, {{40, 4, 30, 30}, {40, 34, 20, 6}}},
        {"the notch a third of the width and only 4 rows",
         {0, 32, 10, 4},
         {{40, 4, 30, 32}, {50, 36, 20, 4}}},
        {"the notch a third of the height and only 4 columns",
         {26, 0, 4, 12},
         {{40, 4, 26, 12}, {40, 16, 30, 24}}},
        {"narrower than 4", {0, 10, 3, 26}, {box}},
        {"shorter than 4", {0, 33, 20, 3}, {box}},
        {"under a third of the width and of the height", {0, 28, 9, 8}, {box}},
        {"an anti-aliased corner", {0, 0, 1, 1}, {box}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Shape shape = cut(box, c.notch);
        EXPECT_EQ(detect::zonesOfShape(box, shape.left, shape.right), c.zones);
    }
}

} // namespace
