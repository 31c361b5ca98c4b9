// A cap's zones from its shape: one box, or two where a notch in a corner makes it an L.
#include "printbox.h"

#include "detect/capzones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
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

TEST(ZonesOfShape, AShapeCutAwayAtMoreThanOneCornerIsNoL)
{
    // A plus-shaped pad, a T, and a shape cut at two corners on one side: one box each.
    const Box box {10, 10, 30, 30};
    const auto rows = [](std::vector<std::pair<int, int>> bands) {
        Shape shape;
        for (const auto &[left, right] : bands)
            for (int i = 0; i < 10; ++i) {
                shape.left.push_back(left);
                shape.right.push_back(right);
            }
        return shape;
    };
    const struct
    {
        const char *name;
        Shape shape;
    } cases[] = {
        {"a plus", rows({{10, 20}, {0, 30}, {10, 20}})},
        {"a T", rows({{0, 30}, {10, 20}, {10, 20}})},
        {"cut at both lower corners", rows({{0, 30}, {0, 30}, {8, 22}})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detect::lNotch(box, c.shape.left, c.shape.right), std::nullopt);
        EXPECT_EQ(detect::zonesOfShape(box, c.shape.left, c.shape.right), std::vector<Box> {box});
    }
    // With one corner cut, the notch in the picture's place.
    const Shape l = rows({{0, 30}, {0, 30}, {12, 30}});
    EXPECT_EQ(detect::lNotch(box, l.left, l.right), (Box {10, 30, 12, 10}));
}

// A box of cells drawn as rows of characters: '#' a cell the cover must take, 'x' one it may
// not take, anything else one it may.
struct Cells
{
    Box box;
    std::vector<detect::Cell> cells;
};

Cells drawn(const std::vector<std::string> &rows, int x = 0, int y = 0)
{
    Cells c {{x, y, int(rows.front().size()), int(rows.size())}, {}};
    for (const std::string &row : rows)
        for (const char ch : row)
            c.cells.push_back(ch == '#'       ? detect::Cell::Needed
                                  : ch == 'x' ? detect::Cell::Forbidden
                                              : detect::Cell::Free);
    return c;
}

TEST(CoverShape, TakesEveryNeededCellAndNoForbiddenOneInFewRectanglesThatDoNotOverlap)
{
    const struct
    {
        const char *name;
        std::vector<std::string> rows;
        std::size_t most; // rectangles at most
    } cases[] = {
        {"a rectangle", {"####", "####", "####"}, 1},
        {"a rectangle with free cells round it", {"......", ".####.", ".####.", "......"}, 1},
        {"a corner taken by another cap", {"###xx", "###xx", "#####", "#####"}, 2},
        {"another cap in a notch, free cells between",
         {"########", "########", "######..", "######.x", "######.x"},
         2},
        {"a round button beside others' edges",
         {"xx..##..xx", "x.######.x", "..######..", ".########.", "..######..", "x.######.x",
          "xx..##..xx"},
         5},
        {"a forbidden column between two halves", {"##x##", "##x##", "##x##"}, 2},
        {"a C round another cap", {"#####", "#xxx.", "#xxx.", "#####"}, 3},
        {"a staircase", {"#...", "##..", "###.", "####"}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Cells cells = drawn(c.rows, 7, 3);
        const std::vector<Box> cover = detect::coverShape(cells.box, cells.cells);
        EXPECT_LE(cover.size(), c.most);
        std::vector<int> taken(cells.cells.size(), 0);
        for (const Box &r : cover) {
            ASSERT_TRUE(cells.box.contains(r));
            for (int y = r.y; y < r.bottom(); ++y)
                for (int x = r.x; x < r.right(); ++x)
                    ++taken[std::size_t(y - cells.box.y) * std::size_t(cells.box.w)
                            + std::size_t(x - cells.box.x)];
        }
        for (std::size_t i = 0; i < taken.size(); ++i) {
            EXPECT_LE(taken[i], 1) << "overlapping at cell " << i;
            if (cells.cells[i] == detect::Cell::Needed) {
                EXPECT_EQ(taken[i], 1) << "not taken: cell " << i;
            }
            if (cells.cells[i] == detect::Cell::Forbidden) {
                EXPECT_EQ(taken[i], 0) << "taken: cell " << i;
            }
        }
        // In reading order.
        EXPECT_TRUE(std::is_sorted(cover.begin(), cover.end(), [](const Box &a, const Box &b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        }));
    }
}

} // namespace
