/*
 * Checks how a layout measured in key units is turned into pixel rectangles on a toolbar 320
 * pixels wide. A board is read from JSON, either from the data folder or from text in the test,
 * and handed to fitLayout with an optional height and the name that error messages start with. The
 * result carries the pixels per unit, the number of rows and the rectangles of the keys, in the
 * same order as the board's keys, so an index found in one serves for the other.
 */
#include "layouttestsupport.h"

#include "layout/layoutfit.h"

#include <gtest/gtest.h>

namespace {

using layout::LayoutError;
using layout::PixelRect;

TEST(LayoutFit, The104KeyBoardFitsAtFourteenPixelsAUnit)
{
    const auto board = layouttest::readBoard("ansi-104.json");
    const layout::FittedLayout fitted = layout::fitLayout(board, std::nullopt, "ansi-104.json");
    // 320 / 22.5 is 14.2, and a unit takes whole pixels only.
    EXPECT_EQ(fitted.unitPixels, 14);
    // The board is 6.5 units high, with half a unit after the first row: 6.5 * 14 = 91.
    EXPECT_EQ(fitted.rows, 91);
    // 22.5 units are 315 pixels: 5 to spare, 3 on the left (the half rounded up).
    EXPECT_EQ(fitted.keys[0].rects[0], (PixelRect {3, 0, 14, 14})); // Esc
    EXPECT_EQ(fitted.keys[16].rects[0], (PixelRect {3, 21, 14, 14})); // ~ after half a row
    // The space bar starts at 3.75 units: 52.5 pixels round to 53.
    const std::size_t space = 16 + 21 + 21 + 16 + 17 + 3;
    // Guards the index sum above: only the space bar is expected to be this wide.
    EXPECT_EQ(board.keys[space].rect.w, 6.25);
    // The left side is 3 + 53 = 56. The right side is at 10 units, 140 pixels, so the width is 140
    // - 53 = 87 rather than a rounded 6.25 * 14.
    EXPECT_EQ(fitted.keys[space].rects[0], (PixelRect {56, 77, 87, 14}));
}

TEST(LayoutFit, NeighboursMeetWithoutGapOrOverlap)
{
    // Quarter units fall on half pixels at 14 pixels a unit; both sides round alike.
    const auto board
        = layouttest::readText(R"([[{"w": 1.25}, "A", {"w": 1.25}, "B", {"w": 6.25}, "C", "D"]])");
    const auto fitted = layout::fitLayout(board, 14, "t");
    ASSERT_EQ(fitted.unitPixels, 14);
    // The sides fall at 17.5, 35 and 122.5 pixels. Rounding widths instead of sides would let
    // errors add up along the row.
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
    // The smaller of the two scales wins: 320 / 15 gives 21, a height of 50 gives 50 / 5 = 10. The
    // spare columns are halved and rounded up, as in (320 - 15) / 2 = 152.5 to 153.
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
    const std::size_t enter = 16 + 21 + 13;
    ASSERT_EQ(board.keys[enter].firstLegend(), "Enter");
    ASSERT_EQ(fitted.keys[enter].rects.size(), 2u);
    // 13.75 to 15 units, two rows high; its top 13.5 to 15, one row.
    EXPECT_EQ(fitted.keys[enter].rects[0], (PixelRect {196, 35, 17, 28}));
    EXPECT_EQ(fitted.keys[enter].rects[1], (PixelRect {192, 35, 21, 14}));
}

TEST(LayoutFit, ALayoutTooLargeForOnePixelAUnitNamesTheKeyOutside)
{
    // B covers the last column, 319 to 320, and C is the first key beyond it.
    const auto wide = layouttest::readText(R"([["A", {"x": 318}, "B", "C", "D"]])");
    try {
        layout::fitLayout(wide, std::nullopt, "wide.json");
        ADD_FAILURE() << "fitted";
    } catch (const LayoutError &error) {
        EXPECT_STREQ(error.what(),
                     "wide.json: row 1, key \"C\": lies outside the 320 x 120 toolbar");
    }
    // B starts at 1 + 5 = 6 units, just below the six rows given.
    const auto tall = layouttest::readText(R"([["A"], [{"y": 5}, "B"]])");
    EXPECT_THROW(layout::fitLayout(tall, 6, "tall.json"), LayoutError);
    EXPECT_THROW(layout::fitLayout(layout::KeyboardLayout {}, std::nullopt, "empty.json"),
                 LayoutError);
}

} // namespace
