// Reading a noisy picture: which pictures are taken as noisy, and what smoothing does to their
// specks and leaves of their faces.
#include "drawing.h"

#include "detect/cleaning.h"
#include "detect/regions.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace detecttest;

namespace {

// Colours are 0x00BBGGRR, so i = 0 gives red, 1 green and 2 blue: Navy, 0x800000, yields 0, 0 and
// 128.
int channel(std::uint32_t colour, int i)
{
    return int((colour >> (8 * i)) & 0xFF);
}

// The widest gap within one channel, not a sum over the three: 0xC0C0C0 against 0xC8C0D0 gives 16.
int largestDifference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int i = 0; i < 3; ++i)
        most = std::max(most, std::abs(channel(a, i) - channel(b, i)));
    return most;
}

// A 60 x 40 picture: a ground of `ground`, then a face of 20 x 12 at (20, 14).
Drawing withFace(const std::function<void(Drawing &)> &ground)
{
    Drawing d(60, 40, Grey);
    ground(d);
    // Drawn after the ground, so noise laid over the whole picture still leaves the face one flat
    // colour.
    d.fill({20, 14, 20, 12}, Navy);
    return d;
}

// Each case paints its own ground under the same face. A picture not found noisy has to come back
// with the tolerance for flat pictures and without a smoothed copy.
TEST(Cleaning, APictureOfFlatFacesOrSmoothGradientsIsReadAsItIs)
{
    const struct
    {
        const char *name;
        std::function<void(Drawing &)> ground;
    } cases[] = {
        {"flat", [](Drawing &) {}},
        {"a gradient of a new colour in every pixel",
         [](Drawing &d) {
             // 3 * x ends at 177 and 4 * y at 156, so neither spills into the next channel, and a
             // step to the pixel beside or below changes one channel by 3 or 4.
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 60; ++x)
                     d.fill({x, y, 1, 1}, std::uint32_t(3 * x) | std::uint32_t(4 * y) << 8);
         }},
        {"a fine checker on a small part",
         [](Drawing &d) {
             // These are 200 of the 2400 pixels, all above the face: sharp contrast in a twelfth
             // of the picture must not make the whole of it noisy.
             for (int y = 0; y < 10; ++y)
                 for (int x = 0; x < 20; ++x)
                     d.fill({x, y, 1, 1}, (x + y) % 2 ? White : Grey);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const detect::Cleaning cleaning = detect::clean(withFace(c.ground).picture, 60, 40);
        EXPECT_FALSE(cleaning.noisy);
        EXPECT_EQ(cleaning.tolerance, detect::FlatTolerance);
        EXPECT_TRUE(cleaning.smoothed.Empty());
    }
}

TEST(Cleaning, ANoisyGroundIsSmoothedAndTheFacesOnItStayAsTheyAre)
{
    const struct
    {
        const char *name;
        std::function<void(Drawing &)> ground;
    } cases[] = {
        {"noise of 25 levels",
         [](Drawing &d) {
             // The fixed seed makes a failure repeatable.
             std::mt19937 random(7);
             std::uniform_int_distribution<int> offset(-25, 25);
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 60; ++x) {
                     std::uint32_t colour = 0;
                     // Each channel gets its own offset. 0xC0 is 192, so the sums run from 167 to
                     // 217 and never carry into the neighbouring channel.
                     for (int i = 0; i < 3; ++i)
                         colour |= std::uint32_t(0xC0 + offset(random)) << (8 * i);
                     d.fill({x, y, 1, 1}, colour);
                 }
         }},
        {"a checker of 2 x 2 squares",
         [](Drawing &d) {
             // The two greys lie 16 levels above and below Grey, so their mean is the colour the
             // smoothed ground is compared with.
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 60; ++x)
                     d.fill({x, y, 1, 1}, (x / 2 + y / 2) % 2 ? grey(0xD0) : grey(0xB0));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const image::TBitmap picture = withFace(c.ground).picture;
        const detect::Cleaning cleaning = detect::clean(picture, 60, 40);
        // The checks below read the smoothed picture, so the test ends here if there is none.
        ASSERT_TRUE(cleaning.noisy);
        EXPECT_GE(cleaning.tolerance, 16);
        EXPECT_LE(cleaning.tolerance, 32);
        const image::TBitmap &smoothed = cleaning.smoothed;
        ASSERT_EQ(smoothed.Width(), 60);
        ASSERT_EQ(smoothed.Height(), 40);
        // The face is no speck: its pixels stay. The ground's come near its colour, up to the
        // face's edges, and at the tolerance found it is one region again.
        const detect::Regions regions(smoothed, cleaning.tolerance);
        // The ground and the face: a single speck left over would count as a third region.
        ASSERT_EQ(regions.regions().size(), 2u);
        EXPECT_EQ(regions.regions()[std::size_t(regions.regionAt(20, 14))].box,
                  (Box {20, 14, 20, 12}));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // The face's columns are 20 to 39 and its rows 14 to 25.
                if (x >= 20 && x < 40 && y >= 14 && y < 26)
                    ASSERT_EQ(smoothed.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
                else
                    ASSERT_LE(largestDifference(smoothed.Pixel(x, y), Grey), 24) << x << "," << y;
            }
    }
}

TEST(Cleaning, OnlyTheAreaAskedForIsRead)
{
    // The noise lies beyond the first 30 x 20 pixels; within them the picture is flat.
    Drawing d(60, 40, Grey);
    std::mt19937 random(3);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (x >= 30 || y >= 20)
                d.fill({x, y, 1, 1}, std::uint32_t(random()) & 0xFFFFFF);
    EXPECT_TRUE(detect::clean(d.picture, 60, 40).noisy);
    // The same bitmap as above; only the area passed in differs.
    EXPECT_FALSE(detect::clean(d.picture, 30, 20).noisy);
    // The smoothed copy has the size of the area, not of the bitmap.
    EXPECT_EQ(detect::clean(d.picture, 40, 40).smoothed.Width(), 40);
}

} // namespace
