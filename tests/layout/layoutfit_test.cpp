/*
 * Checks how layout::fitLayout turns a board measured in key units into whole pixels on a toolbar
 * 320 wide and, unless a height is given, at most 120 high. The tests read a board from a sample
 * or inline JSON, fit it, then compare the unit size, the rows and the rectangles, which stand in
 * the order of the board's keys. Expected numbers come from the largest whole unit that fits both
 * ways, with key edges rounded and the spare pixels shared between the sides. A layout that cannot
 * be fitted throws LayoutError, while a key too small for a pixel only leaves a note.
 */
#include "layouttestsupport.h"

#include "layout/layoutfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using layout::LayoutError;
using layout::PixelRect;

// The width decides here: 320 / 22.5 is 14.2, so 14, while the height would allow 120 / 6.5, or
// 18. The 91 rows are 6.5 units of 14.
TEST(LayoutFit, The104KeyBoardFitsAtFourteenPixelsAUnit)
{
    const auto board = layouttest::readBoard("ansi-104.json");
    const layout::FittedLayout fitted = layout::fitLayout(board, std::nullopt, "ansi-104.json");
    EXPECT_EQ(fitted.unitPixels, 14);
    EXPECT_EQ(fitted.rows, 91);
    // 22.5 units are 315 pixels: 5 to spare, 3 on the left (the half rounded up).
    EXPECT_EQ(fitted.keys[0].rects[0], (PixelRect {3, 0, 14, 14})); // Esc
    EXPECT_EQ(fitted.keys[16].rects[0], (PixelRect {3, 21, 14, 14})); // ~ after half a row
    // The space bar starts at 3.75 units: 52.5 pixels round to 53.
    const std::size_t space = 16 + 21 + 21 + 16 + 17 + 3;
    // Guards the index worked out above, so that a changed sample board fails here and not with
    // puzzling pixel numbers.
    EXPECT_EQ(board.keys[space].rect.w, 6.25);
    // The width is the distance between two rounded edges: the bar ends at 10 units, 140 pixels,
    // and 140 - 53 is 87. Rounding 6.25 x 14 = 87.5 by itself would give 88 and overlap the next
    // key.
    EXPECT_EQ(fitted.keys[space].rects[0], (PixelRect {56, 77, 87, 14}));
}

// The first edges are 17.5 and 35 pixels, rounded to 18 and 35, so A is 18 wide and B 17 although
// both are 1.25 units.
TEST(LayoutFit, NeighboursMeetWithoutGapOrOverlap)
{
    // Quarter units fall on half pixels at 14 pixels a unit; both sides round alike.
    const auto board
        = layouttest::readText(R"([[{"w": 1.25}, "A", {"w": 1.25}, "B", {"w": 6.25}, "C", "D"]])");
    // The height of 14 on a board one unit high forces the unit; the width alone would allow 32.
    const auto fitted = layout::fitLayout(board, 14, "t");
    ASSERT_EQ(fitted.unitPixels, 14);
    for (std::size_t i = 1; i < fitted.keys.size(); ++i) {
        const PixelRect &left = fitted.keys[i - 1].rects[0], &right = fitted.keys[i].rects[0];
        EXPECT_EQ(left.x + left.w, right.x) << i;
    }
}

TEST(LayoutFit, AGivenHeightScalesAndCentresTheLayout)
{
    const auto board = layouttest::readBoard("60-percent.json"); // 15 x 5 units
    struct Case
    {
        std::optional<int> height;
        int unitPixels;
        int rows;
        PixelRect first;
    };
    // Without a height the rows are the layout's own, 5 x 21; with one they are the height asked
    // for, even if the width holds the unit at 21. At 50 the unit is 10 and the board 150 wide,
    // leaving 170 pixels, 85 on each side. At 5 the spare is 305, whose half rounds up to 153.
    const Case cases[] = {
        {std::nullopt, 21, 105, {3, 0, 21, 21}},
        {120, 21, 120, {3, 8, 21, 21}}, // 15 rows to spare: 8 above
        {50, 10, 50, {85, 0, 10, 10}},
        {5, 1, 5, {153, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height.value_or(0));
        const auto fitted = layout::fitLayout(board, c.height, "60-percent.json");
        EXPECT_EQ(fitted.unitPixels, c.unitPixels);
        EXPECT_EQ(fitted.rows, c.rows);
        EXPECT_EQ(fitted.keys[0].rects[0], c.first);
    }
}

TEST(LayoutFit, TheIsoEnterIsTwoRectangles)
{
    const auto board = layouttest::readBoard("iso-105.json");
    const auto fitted = layout::fitLayout(board, std::nullopt, "iso-105.json");
    // Keys before it: 16 in the first row, 21 in the second and 13 in its own.
    const std::size_t enter = 16 + 21 + 13;
    ASSERT_EQ(board.keys[enter].firstLegend(), "Enter");
    ASSERT_EQ(fitted.keys[enter].rects.size(), 2u);
    // 13.75 to 15 units, two rows high; its top 13.5 to 15, one row.
    EXPECT_EQ(fitted.keys[enter].rects[0], (PixelRect {196, 35, 17, 28}));
    // Both parts end at 213, which is 15 x 14 plus the margin of 3. Their left edges differ: 13.5
    // units give 189 + 3 = 192, and 13.75 give 192.5, rounded to 193, + 3 = 196.
    EXPECT_EQ(fitted.keys[enter].rects[1], (PixelRect {192, 35, 21, 14}));
}

TEST(LayoutFit, ALayoutThatCannotBeFittedSaysTheSizeItNeeds)
{
    struct Case
    {
        const char *json;
        std::optional<int> height;
        const char *message;
    };
    // The hint about --height 120 appears only where more rows would help: 7 units high fit at 120
    // / 7, or 17. A layout wider than 320 units gets no hint, since no height makes it fit.
    const Case cases[] = {
        {R"([["A", {"x": 318}, "B", "C", "D"]])", std::nullopt,
         "t.json: the layout is 322 x 1 units; at 1 pixel a unit it needs 322 x 1, and the "
         "toolbar is 320 x 120"},
        {R"([["A"], [{"y": 5}, "B"]])", 6,
         "t.json: the layout is 1 x 7 units; at 1 pixel a unit it needs 1 x 7, and the toolbar "
         "is 320 x 6; with --height 120 it fits at 17 pixels a unit"},
        {R"([[{"w": 27}, "A"], [{"y": 3.5}, "B"]])", 4,
         "t.json: the layout is 27 x 5.5 units; at 1 pixel a unit it needs 27 x 6, and the "
         "toolbar is 320 x 4; with --height 120 it fits at 11 pixels a unit"},
        {R"([[{"w": 400.25}, "A"]])", 20,
         "t.json: the layout is 400.25 x 1 units; at 1 pixel a unit it needs 401 x 1, and the "
         "toolbar is 320 x 20"},
        // Heights and widths that round to no pixel: never a toolbar of no rows.
        {R"([[{"y": 1, "h": 1e-20}, "Q"]])", std::nullopt,
         "t.json: the layout is 1 x 0 units; its height rounds to no pixel at 320 pixels a "
         "unit, so there is no toolbar to draw"},
        {R"([[{"w": 1e-20}, "Q"]])", std::nullopt,
         "t.json: the layout is 1e-20 x 1 units; its width rounds to no pixel at 120 pixels a "
         "unit, so there is no toolbar to draw"},
        // Positions at a double's edges.
        {R"([[{"x": -1.7e308}, "A", {"x": 1.7e308}, {"x": 1.7e308}, "B"]])", std::nullopt,
         "t.json: the layout spans more key units than a number can hold"},
        {R"([["A", {"x": 1e300}, "B"]])", std::nullopt,
         "t.json: the layout is 1e+300 x 1 units; at 1 pixel a unit it needs 1e+300 x 1, and the "
         "toolbar is 320 x 120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The call has to throw; reaching the next line means an impossible layout was
            // accepted.
            layout::fitLayout(layouttest::readText(c.json), c.height, "t.json");
            ADD_FAILURE() << "fitted";
        } catch (const LayoutError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    try {
        layout::fitLayout(layout::KeyboardLayout {}, std::nullopt, "empty.json");
        ADD_FAILURE() << "fitted";
    } catch (const LayoutError &error) {
        EXPECT_STREQ(error.what(), "empty.json: the layout has no keys");
    }
}

TEST(LayoutFit, AKeyTooSmallForAPixelIsNotedAndHasNoRectangle)
{
    const auto board = layouttest::readText(R"([["A", {"w": 0.001}, "B", "C"]])");
    const auto fitted = layout::fitLayout(board, std::nullopt, "t.json");
    ASSERT_EQ(fitted.unitPixels, 120);
    // B is 0.12 pixel wide, so both its edges round to 120. It keeps its place in the list with no
    // rectangles, so indexes still match the board's keys, and a caller must check before taking
    // the first rectangle.
    EXPECT_TRUE(fitted.keys[1].rects.empty());
    EXPECT_EQ(fitted.keys[2].rects.size(), 1u);
    EXPECT_EQ(fitted.notes,
              (std::vector<std::string> {"note: keys too small for a pixel at 120 "
                                         "pixels a unit, neither drawn nor bound: "
                                         "row 1 key \"B\""}));
}

} // namespace

namespace {

TEST(LayoutFit, ARotatedKeyIsItsOwnPixelsAndTheBoardIsFittedByItsBox)
{
    // Two keys turned 45 degrees about the first one's corner: the box is 1.41 wide.
    const auto board = layouttest::readText(R"([[{"r": 45, "rx": 0, "ry": 0}, "A"], ["B"]])");
    const auto fitted = layout::fitLayout(board, std::nullopt, "t.json");
    const double box = std::sqrt(2.0);
    // The second row stays turned about the same point and starts half a box lower, so the pair is
    // 1.41 + 0.71 = 2.12 units high. 120 / 2.12 is 56.6, which gives 56.
    EXPECT_EQ(fitted.unitPixels, int(std::floor(120 / (box + box / 2))));
    std::set<std::pair<int, int>> owned;
    for (const layout::FittedKey &key : fitted.keys) {
        EXPECT_TRUE(key.rotated);
        EXPECT_GT(key.rects.size(), 10u); // a row run a rectangle, about
        for (const PixelRect &r : key.rects) {
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.right(), 320);
            EXPECT_LE(r.bottom(), fitted.rows);
            // Inserting a pixel that is already in the set reports false, so an overlap fails
            // whether it is between the two keys or between two runs of one key.
            for (int y = r.y; y < r.bottom(); ++y)
                for (int x = r.x; x < r.right(); ++x)
                    EXPECT_TRUE(owned.insert({x, y}).second) << "a pixel of two keys";
        }
    }
    // A square turned 45 degrees takes its area: p * p pixels, give or take its edges.
    const double area = double(fitted.unitPixels) * fitted.unitPixels;
    // At 56 pixels a unit the two keys should own about 6272 pixels, within 314.
    EXPECT_NEAR(double(owned.size()), 2 * area, 0.1 * area);
}

} // namespace
