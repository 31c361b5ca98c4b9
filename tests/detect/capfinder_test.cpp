// The cap finder on drawn toolbar pictures: each kind of key drawing gives its caps' zones, and
// pictures without caps give none.
#include "drawing.h"
#include "printbox.h"

#include "detect/capfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace detecttest;
using detect::Box;

namespace {

using Zones = std::vector<Box>;

// Reduces a detection to nested zone lists, so that one comparison with Case::caps checks the
// number of caps, their order and every box. Each cap's bounds and the leftOut list are dropped
// here; the test checks them separately.
std::vector<Zones> zonesOf(const detect::Detection &detection)
{
    std::vector<Zones> result;
    for (const auto &cap : detection.caps)
        result.push_back(cap.zones);
    return result;
}

// The three rows of a small keyboard: keys of 20 x 16 at a pitch of 24, a wide one at the end
// of the first row, a short second row. Each test draws them its own way.
std::vector<Box> keyboardKeys(int left, int top)
{
    std::vector<Box> keys;
    // A 20 wide key at a pitch of 24 leaves a gap of 4. The fifth key ends at left + 116, so the
    // wide key at left + 120 keeps that gap.
    for (int i = 0; i < 5; ++i)
        keys.push_back({left + 24 * i, top, 20, 16});
    keys.push_back({left + 120, top, 44, 16});
    // Starting 12 in, half a pitch, keeps these keys from lining up with the row above. The row
    // begins at top + 20, 4 below keys that are 16 high.
    for (int i = 0; i < 4; ++i)
        keys.push_back({left + 12 + 24 * i, top + 20, 20, 16});
    return keys;
}

// The expected value for plain rectangular caps: each box becomes a cap with that single zone, in
// the order given. The boxes must therefore already be in reading order.
std::vector<Zones> eachAlone(const std::vector<Box> &boxes)
{
    std::vector<Zones> zones;
    for (const Box &box : boxes)
        zones.push_back({box});
    return zones;
}

struct Case
{
    const char *name;
    std::function<image::TBitmap()> draw;
    std::vector<Zones> caps; // each cap's zones, in reading order; empty: no caps
    detect::DetectOptions options = {};
    int leftOut = 0; // regions that would be caps but for the size bounds or the background
};

const Case Cases[] = {
    {"flat caps with outlines of their own give the outlined rectangles",
     [] {
         Drawing d(320, 120, White);
         for (const Box &key : keyboardKeys(8, 8)) {
             d.fill(key, Grey);
             d.outline(key, Black);
             d.glyph(key.x + 4, key.y + 4, GlyphA, Black, Grey);
         }
         return d.picture;
     },
     eachAlone(keyboardKeys(8, 8))},
    {"outlined caps whose legends touch the outline, cutting pieces off the face",
     [] {
         Drawing d(320, 120, White);
         for (const Box &key : keyboardKeys(8, 8)) {
             d.fill(key, Grey);
             d.outline(key, Shadow);
             // The legend starts on the first pixel inside the outline, so its ink joins the
             // outline and the face is no longer a full rectangle. The whole key is still
             // expected.
             d.glyph(key.x + 1, key.y + 1, GlyphHash, Black, Grey);
             d.glyph(key.right() - 6, key.bottom() - 8, GlyphZero, Black, Grey);
         }
         return d.picture;
     },
     eachAlone(keyboardKeys(8, 8))},
    {"caps in a grid of lines they share give their faces",
     [] {
         // Three by two cells of 20 x 16 inside lines one pixel wide.
         Drawing d(320, 120, White);
         // Three cells of 20 plus four lines make 64, two cells of 16 plus three lines make 35.
         // Neighbouring cells thus start 21 and 17 apart, and the shared lines belong to no zone.
         d.fill({10, 10, 64, 35}, Black);
         for (int row = 0; row < 2; ++row)
             for (int col = 0; col < 3; ++col)
                 d.fill({11 + 21 * col, 11 + 17 * row, 20, 16}, Grey);
         d.glyph(15, 15, GlyphA, Black, Grey);
         return d.picture;
     },
     {{{11, 11, 20, 16}},
      {{32, 11, 20, 16}},
      {{53, 11, 20, 16}},
      {{11, 28, 20, 16}},
      {{32, 28, 20, 16}},
      {{53, 28, 20, 16}}}},
    {"caps in a grid whose legends touch the lines give their faces",
     [] {
         Drawing d(320, 120, White);
         d.fill({10, 10, 64, 35}, Black);
         for (int row = 0; row < 2; ++row)
             for (int col = 0; col < 3; ++col) {
                 d.fill({11 + 21 * col, 11 + 17 * row, 20, 16}, Grey);
                 d.glyph(11 + 21 * col, 11 + 17 * row, GlyphHash, Navy, Grey);
             }
         return d.picture;
     },
     {{{11, 11, 20, 16}},
      {{32, 11, 20, 16}},
      {{53, 11, 20, 16}},
      {{11, 28, 20, 16}},
      {{32, 28, 20, 16}},
      {{53, 28, 20, 16}}}},
    {"caps separated by gaps whose legends touch their edges give their faces",
     [] {
         Drawing d(320, 120, White);
         for (const Box &key : keyboardKeys(100, 60)) {
             d.fill(key, Navy);
             // With no outline here, the legend's ink lies directly against the background at the
             // key's corner, and the zone must still reach that corner.
             d.glyph(key.x, key.y, GlyphHash, Black, Navy);
             d.glyph(key.right() - 5, key.bottom() - 7, GlyphZero, Black, Navy);
         }
         return d.picture;
     },
     eachAlone(keyboardKeys(100, 60))},
    {"caps separated by gaps only give their faces",
     [] {
         Drawing d(320, 120, White);
         for (const Box &key : keyboardKeys(100, 60)) {
             d.fill(key, Navy);
             // The legend has the background's colour, but it lies within the face and must not
             // count as a gap.
             d.glyph(key.x + 6, key.y + 5, GlyphZero, White, Navy);
         }
         return d.picture;
     },
     eachAlone(keyboardKeys(100, 60))},
    {"bevelled caps give the face with its bevel",
     [] {
         Drawing d(320, 120, Dark);
         for (const Box &key : keyboardKeys(30, 40)) {
             d.bevelled(key, Grey, White, Shadow, 2);
             d.glyph(key.x + 5, key.y + 4, GlyphA, Black, Grey);
         }
         return d.picture;
     },
     eachAlone(keyboardKeys(30, 40))},
    {"anti-aliased legends, one enclosing pixels of the face, stay inside their caps",
     [] {
         Drawing d(160, 60, White);
         const Box keys[] = {{4, 4, 24, 20}, {32, 4, 24, 20}};
         for (const Box &key : keys)
             d.fill(key, Grey);
         d.glyph(6, 6, GlyphA, Black, Grey);
         d.glyph(12, 6, GlyphZero, Black, Grey);
         d.glyph(18, 14, GlyphA, Navy, Grey);
         // A legend as large as a cap may be: 16 x 14, enclosing face pixels.
         d.outline({36, 7, 16, 14}, Black, 2);
         return d.picture;
     },
     {{{4, 4, 24, 20}}, {{32, 4, 24, 20}}}},
    {"an outlined cap whose legend is as large as a cap, and one whose legend is a box",
     [] {
         Drawing d(160, 60, White);
         d.fill({4, 4, 30, 24}, Grey);
         d.outline({4, 4, 30, 24}, Black);
         d.fill({10, 9, 12, 10}, Navy);
         d.fill({40, 4, 30, 24}, Grey);
         d.outline({40, 4, 30, 24}, Black);
         // A rectangle inside a rectangle, 4 pixels in from the cap on every side: only the outer
         // one may come out as a cap.
         d.outline({44, 8, 22, 16}, Navy);
         d.glyph(52, 12, GlyphA, Black, Grey);
         return d.picture;
     },
     {{{4, 4, 30, 24}}, {{40, 4, 30, 24}}}},
    {"caps touching the picture's edges",
     [] {
         Drawing d(160, 60, White);
         // Listed in drawing order, while the result is sorted from the top: the key at y 30 comes
         // before the two at y 44, although it is the rightmost.
         const Box keys[] = {{0, 0, 20, 16},
                             {140, 0, 20, 16},
                             {0, 44, 20, 16},
                             {60, 44, 30, 16},
                             {140, 30, 20, 30}};
         for (const Box &key : keys) {
             d.fill(key, Grey);
             d.outline(key, Black);
         }
         return d.picture;
     },
     {{{0, 0, 20, 16}},
      {{140, 0, 20, 16}},
      {{140, 30, 20, 30}},
      {{0, 44, 20, 16}},
      {{60, 44, 30, 16}}}},
    {"an ISO Enter gives two zones covering it exactly, beside the key in its notch",
     [] {
         Drawing d(160, 80, White);
         // The L: 30 wide for 17 rows, then 24 wide for 18 more, outlined as one shape.
         d.fill({40, 4, 30, 17}, Black);
         d.fill({46, 21, 24, 18}, Black);
         d.fill({41, 5, 28, 15}, Grey);
         // Starts at row 20, one above the lower black part, so it opens the line between the two
         // faces. Row 20 stays black left of x 47 and forms the step of the outline.
         d.fill({47, 20, 22, 18}, Grey);
         d.glyph(55, 10, GlyphA, Black, Grey);
         // The key in the notch, and one above the Enter's left.
         d.fill({20, 23, 24, 16}, Grey);
         // This key ends at x 44 and the Enter's lower part begins at x 46, so a gap of 2
         // separates them. The Enter comes first in the result because its top is higher.
         d.outline({20, 23, 24, 16}, Black);
         d.fill({14, 4, 24, 16}, Grey);
         d.outline({14, 4, 24, 16}, Black);
         return d.picture;
     },
     {{{14, 4, 24, 16}}, {{40, 4, 30, 17}, {46, 21, 24, 18}}, {{20, 23, 24, 16}}}},
    {"a bevelled ISO Enter takes its bevel along",
     [] {
         Drawing d(160, 80, Dark);
         // The upper part, then the lower part drawn into it, each with its bevel, and their
         // faces joined.
         d.bevelled({40, 4, 30, 18}, Grey, White, Shadow, 2);
         d.bevelled({48, 20, 22, 18}, Grey, White, Shadow, 2);
         // Rows 20 and 21 hold the bevels where the two parts overlap; this fill replaces them
         // with face colour between the side bevels. The overlap counts once, for the upper zone,
         // so the lower zone starts at 22 and is 16 high, not 18.
         d.fill({50, 18, 18, 4}, Grey);
         return d.picture;
     },
     {{{40, 4, 30, 18}, {48, 22, 22, 16}}}},
    {"a picture without caps: lines, dots, one colour",
     [] {
         Drawing d(320, 120, White);
         d.fill({10, 10, 300, 1}, Black);
         for (int i = 0; i < 20; ++i)
             d.fill({10 + 15 * i, 40 + i, 3, 3}, Navy);
         d.fill({0, 60, 320, 60}, Grey);
         return d.picture;
     },
     {},
     {},
     // The white half (the grey one is the background), and the dots reaching into the grey.
     4},
    {"a photo-like gradient, stored as a toolbar stores it",
     [] {
         Drawing d(320, 120, White);
         // A fixed seed gives the same picture on every run, and unsigned arithmetic wraps without
         // undefined behaviour.
         unsigned noise = 12345;
         for (int y = 0; y < 120; ++y) {
             for (int x = 0; x < 320; ++x) {
                 noise = noise * 1103515245 + 12345;
                 // Ranges from -3 to 3, which is why the sums below are clamped: at x 0 red could
                 // otherwise become -3.
                 const int wobble = int((noise >> 16) % 7) - 3;
                 const int r = std::clamp(x * 255 / 319 + wobble, 0, 255);
                 const int g = std::clamp(y * 255 / 119 - wobble, 0, 255);
                 const int b = std::clamp(64 + (x + y) / 4 + wobble, 0, 255);
                 // RGB565, widened back as the toolbar's pixels are.
                 const int r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
                 // Red goes in the low byte, blue in the third. Repeating the top bits in the low
                 // ones lets full intensity survive: 31 becomes 248 | 7 = 255, while a red of 100
                 // becomes 12 and then 99.
                 d.picture.SetPixel(x, y,
                                    std::uint32_t((r5 << 3) | (r5 >> 2))
                                        | std::uint32_t((g6 << 2) | (g6 >> 4)) << 8
                                        | std::uint32_t((b5 << 3) | (b5 >> 2)) << 16);
             }
         }
         return d.picture;
     },
     {}},
    {"a space bar wider than half the picture needs --max",
     [] {
         Drawing d(160, 60, White);
         // 100 of 160 pixels, beyond half the width, so the options raise the maximum to 120 x 30.
         d.fill({10, 30, 100, 16}, Grey);
         d.fill({10, 4, 20, 16}, Grey);
         return d.picture;
     },
     {{{10, 4, 20, 16}}, {{10, 30, 100, 16}}},
     {detect::AutoTolerance, 4, 4, 120, 30}},
    {"--min leaves out what is smaller",
     [] {
         Drawing d(160, 60, White);
         d.fill({10, 30, 30, 16}, Grey);
         // Below the minimum of 10 both ways, and expected to vanish without an entry in leftOut.
         // The larger key is still found with maximums of 0, so 0 does not act as a literal limit.
         d.fill({50, 30, 8, 8}, Grey);
         return d.picture;
     },
     {{{10, 30, 30, 16}}},
     {detect::AutoTolerance, 10, 10, 0, 0},
     1},
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class FindCaps : public testing::TestWithParam<Case>
{ };

TEST_P(FindCaps, GivesTheDrawnCapsZones)
{
    const Case &c = GetParam();
    const detect::Detection detection = detect::findCaps(c.draw(), c.options);
    EXPECT_EQ(zonesOf(detection), c.caps);
    const detect::LeftOut &out = detection.leftOut;
    EXPECT_EQ(out.smaller + out.larger + out.background, c.leftOut);
    // Zones never overlap, and a cap's bounds are its zones'.
    std::vector<Box> all;
    for (const auto &cap : detection.caps) {
        Box bounds;
        for (const Box &zone : cap.zones) {
            for (const Box &other : all)
                EXPECT_FALSE(zone.overlaps(other));
            all.push_back(zone);
            bounds = bounds.united(zone);
        }
        EXPECT_EQ(cap.bounds, bounds);
    }
    // Each cap's zones take all its pixels and none of another cap's; an L is two zones.
    const detect::Box &area = detection.area;
    ASSERT_EQ(detection.capAt.size(), std::size_t(area.w) * std::size_t(area.h));
    for (int y = 0; y < area.h; ++y)
        for (int x = 0; x < area.w; ++x) {
            const int k = detection.capAt[std::size_t(y) * std::size_t(area.w) + std::size_t(x)];
            for (std::size_t n = 0; n < detection.caps.size(); ++n) {
                const auto &zones = detection.caps[n].zones;
                const bool inZone = std::any_of(zones.begin(), zones.end(), [&](const Box &z) {
                    return z.contains({x, y, 1, 1});
                });
                if (int(n) == k) {
                    EXPECT_TRUE(inZone) << x << "," << y;
                } else if (k >= 0) {
                    EXPECT_FALSE(inZone) << x << "," << y;
                }
            }
        }
    // The caps of two zones here are ISO Enters, split by the L rule.
    for (const auto &cap : detection.caps)
        EXPECT_EQ(cap.l, cap.zones.size() == 2);
}

TEST(FindCaps, APictureOfRandomPixelsHasNone)
{
    // Noise over the whole picture, too strong for the small squares of the smoothing: the
    // larger ones leave no region that fills a cap's box.
    std::mt19937 random(20270103);
    Drawing d(320, 120, White);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            d.picture.SetPixel(x, y, std::uint32_t(random()) & 0xFFFFFF);
    const detect::Detection detection = detect::findCaps(d.picture);
    EXPECT_TRUE(detection.smoothed);
    EXPECT_EQ(zonesOf(detection), std::vector<Zones> {});
}

INSTANTIATE_TEST_SUITE_P(DrawnPictures, FindCaps, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sentences in Case::name cannot serve. The first row runs as case0;
                             // inserting a row renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });

} // namespace
