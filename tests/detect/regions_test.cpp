// Regions of one colour: what joins two pixels, what a region encloses, which one is the
// background.
#include "drawing.h"

#include <gtest/gtest.h>

using namespace detecttest;

namespace {

TEST(Regions, NeighboursWithinTheToleranceJoinEvenAlongAGradient)
{
    // A ramp rising by 3 a column, then a step of 20.
    Drawing d(40, 4, White);
    for (int x = 0; x < 20; ++x)
        d.fill({x, 0, 1, 4}, grey(3 * x));
    d.fill({20, 0, 20, 4}, grey(3 * 19 + 20));
    const struct
    {
        int tolerance;
        std::size_t regions;
    } cases[] = {{0, 21}, {2, 21}, {3, 2}, {19, 2}, {20, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tolerance);
        const detect::Regions regions(d.picture, c.tolerance);
        EXPECT_EQ(regions.regions().size(), c.regions);
    }
}

TEST(Regions, RunsThatDriftJoinWhereAnyColumnOfTheirOverlapDoes)
{
    // A diagonal ramp, rising by 3 a pixel both ways: no row repeats the one above.
    Drawing ramp(12, 6, White);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ramp.fill({x, y, 1, 1}, grey(3 * (x + y)));
    EXPECT_EQ(detect::Regions(ramp.picture, 3).regions().size(), 1u);
    EXPECT_EQ(detect::Regions(ramp.picture, 2).regions().size(), 72u);

    // Under a ramp, a row of another colour but for its last pixel, which continues the ramp:
    // only that column joins the rows.
    Drawing d(8, 2, White);
    for (int x = 0; x < 8; ++x)
        d.fill({x, 0, 1, 1}, grey(3 * x));
    d.fill({0, 1, 7, 1}, grey(200));
    d.fill({7, 1, 1, 1}, grey(22));
    const detect::Regions regions(d.picture, 3);
    EXPECT_EQ(regions.regions().size(), 2u);
    EXPECT_EQ(regions.regionAt(7, 1), regions.regionAt(0, 0));
    EXPECT_NE(regions.regionAt(6, 1), regions.regionAt(0, 0));
}

TEST(Regions, DiagonalNeighboursDoNotJoin)
{
    Drawing d(4, 4, White);
    d.fill({1, 1, 1, 1}, Black);
    d.fill({2, 2, 1, 1}, Black);
    const detect::Regions regions(d.picture, 0);
    EXPECT_NE(regions.regionAt(1, 1), regions.regionAt(2, 2));
    EXPECT_EQ(regions.regions().size(), 3u);
}

TEST(Regions, HolesAreWhatNoPathLeadsOutOfOnlyTheRegionsBoxFrom)
{
    Drawing d(12, 8, White);
    // A ring with a dot inside, and a ring broken at a corner: the gap lets its inside out
    // diagonally.
    d.outline({0, 0, 5, 5}, Black);
    d.fill({2, 2, 1, 1}, Navy);
    d.outline({6, 0, 5, 5}, Black);
    d.fill({10, 4, 1, 1}, White);
    const detect::Regions regions(d.picture, 0);
    const int ring = regions.regionAt(0, 0), broken = regions.regionAt(6, 0);
    const auto spans = [&](int region) {
        std::vector<detect::Span> result;
        for (const auto &hole : regions.holes(region)) {
            result.push_back(regions.span(hole));
        }
        return result;
    };
    EXPECT_EQ(spans(ring), (std::vector<detect::Span> {{1, 1, 4}, {2, 1, 4}, {3, 1, 4}}));
    EXPECT_EQ(spans(broken), std::vector<detect::Span>());
    EXPECT_EQ(regions.background(), regions.regionAt(11, 0));
}

TEST(Regions, RunsOfOneRegionSideBySideLeaveNoWayOutBetweenThem)
{
    // A face rising by 6 a column, with a step of 11 at column 15 in its top three rows: there
    // the face is two runs side by side, joined round through the rows below. The way out of
    // the face's box is not between them, and the block in the face stays enclosed.
    Drawing d(40, 28, White);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            d.fill({4 + x, 4 + y, 1, 1}, grey(20 + 6 * x + (y < 3 && x >= 15 ? 5 : 0)));
    d.fill({7, 7, 24, 14}, Navy);
    const detect::Regions regions(d.picture, 10);
    const int face = regions.regionAt(4, 4);
    ASSERT_EQ(regions.regionAt(33, 4), face);
    ASSERT_EQ(regions.row(4).size(), 4u);
    std::vector<detect::Span> spans;
    for (const auto &hole : regions.holes(face))
        spans.push_back(regions.span(hole));
    std::vector<detect::Span> block;
    for (int y = 7; y < 21; ++y)
        block.push_back({y, 7, 31});
    EXPECT_EQ(spans, block);
}

TEST(Regions, OnlyTheAreaAskedForIsRead)
{
    // The regions of the first 6 x 3 pixels are those of a picture of that size; the pixels
    // beyond (a row that differs from the one above only there, a block below) change nothing.
    Drawing d(10, 5, White);
    d.fill({2, 0, 2, 2}, Black);
    d.fill({5, 2, 1, 1}, Navy);
    d.fill({6, 1, 4, 1}, Navy);
    d.fill({0, 3, 10, 2}, Black);
    const detect::Regions regions(d.picture, 0, 6, 3);
    EXPECT_EQ(regions.width(), 6);
    EXPECT_EQ(regions.height(), 3);
    ASSERT_EQ(regions.regions().size(), 3u);
    const auto &white = regions.regions()[std::size_t(regions.regionAt(0, 0))];
    EXPECT_EQ(white.box, (detect::Box {0, 0, 6, 3}));
    EXPECT_EQ(white.pixels, 18 - 4 - 1);
    EXPECT_EQ(white.borderPixels, 4 + 2 + 5);
    EXPECT_EQ(regions.regions()[std::size_t(regions.regionAt(2, 1))].box,
              (detect::Box {2, 0, 2, 2}));
    EXPECT_EQ(regions.row(1).size(), 3u);
}

TEST(Regions, BoxesAndSizesOfIrregularRegions)
{
    // An L drawn from its lower right upwards, so that its box grows to the left.
    Drawing d(10, 10, White);
    d.fill({6, 1, 2, 8}, Black);
    d.fill({1, 7, 5, 2}, Black);
    const detect::Regions regions(d.picture, 0);
    const auto &l = regions.regions()[std::size_t(regions.regionAt(6, 1))];
    EXPECT_EQ(l.box, (detect::Box {1, 1, 7, 8}));
    EXPECT_EQ(l.pixels, 16 + 10);
    EXPECT_EQ(l.borderPixels, 0);
}

} // namespace
