// The arrow artwork: the generator's pictures against their numbers, and the committed
// bitmaps against the generator.
#include "tools/arrowgen/arrowart.h"

#include "platform/filestream.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using arrowart::Direction;
using arrowart::Size;

// Greys holds the picture row by row, so y picks the row; no bounds are checked and callers must
// keep both coordinates within 0 to Size - 1.
double grey(const arrowart::Greys &g, int x, int y)
{
    return g[y * Size + x];
}

TEST(ArrowArtwork, CommittedBitmapsAreWhatTheGeneratorDraws)
{
    // The generator takes its output folder as its one argument, so it draws into scratch and
    // leaves the committed bitmaps alone.
    const testsupport::ScratchFolder scratch;
    const std::filesystem::path &out = scratch.path();
    const std::string command = std::string(ARROWGEN_PATH) + " " + out.string();
    // A failed run must stop the test here, or the loop would compare pictures that were never
    // drawn.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto committed = std::filesystem::path(TOVRIK_SOURCE_DIR) / "resources" / "arrows";
    for (const auto &art : arrowart::allArtwork()) {
        // Whole files are compared, so a change in a bitmap's header or colour table counts as
        // well as one in its pixels. A mismatch does not end the loop, and one run names each file
        // that differs.
        EXPECT_EQ(platform::readWholeFile((out / art.fileName).string(), 1 << 16),
                  platform::readWholeFile((committed / art.fileName).string(), 1 << 16))
            << art.fileName << " differs from what arrowgen draws";
    }
}

TEST(ArrowArtwork, MaskIsTheOneBitDiamond)
{
    const image::TBitmap mask = arrowart::diamondMask();
    ASSERT_EQ(mask.BitsPerPixel(), 1);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(mask.ColorTable(), (std::vector<std::uint32_t> {0xFFFFFF, 0x000000}));
    int inside = 0;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            EXPECT_EQ(mask.PixelIndex(x, y), arrowart::inDiamond(x, y) ? 1u : 0u) << x << "," << y;
            inside += arrowart::inDiamond(x, y);
        }
        // The 31 pixels of a row fill bits 0 to 30 of its first four bytes, highest bit first,
        // which leaves the lowest bit of byte 3 as padding that must stay clear.
        EXPECT_EQ(mask.ScanLine(y)[3] & 1, 0) << "the bit after the last pixel of row " << y;
    }
    // A diamond reaching 15 pixels from its centre has 15 * 15 + 16 * 16 = 481 pixels, which
    // checks inDiamond itself and not just the mask's agreement with it.
    EXPECT_EQ(inside, 481);
}

TEST(ArrowArtwork, OutlineIsLitAlongTheUpperLeftEdgeOnly)
{
    const arrowart::Greys body = arrowart::upBody();
    // Entry x belongs to pixel (x, 15 - x), running from the left corner (0, 15), grey 89, to the
    // top corner (15, 0), grey 111.
    const double upperLeft[16]
        = {89, 137, 166, 176, 178, 179, 179, 179, 179, 179, 179, 179, 178, 173, 153, 111};
    for (int x = 0; x <= 15; ++x)
        EXPECT_EQ(grey(body, x, 15 - x), upperLeft[x]) << x;
    // Starting at 1 leaves out the left and top corners, which belong to the lit edge. The first
    // pixel after each still carries some light, 60 at (16, 1) and 31 at (1, 16), and the rest of
    // the three edges is black.
    for (int i = 1; i <= 15; ++i) {
        const double upperRight = grey(body, 15 + i, i);
        const double lowerLeft = grey(body, i, 15 + i);
        EXPECT_EQ(upperRight, i == 1 ? 60 : 0) << i;
        EXPECT_EQ(lowerLeft, i == 1 ? 31 : 0) << i;
        EXPECT_EQ(grey(body, 30 - i, 15 + i), 0) << i;
    }
}

struct Profile
{
    const char *side;
    int row;
    // The first pixel inside the outline: in row 9 the diamond spans columns 6 to 24, so the left
    // side starts at 7 and the right side at 23.
    int firstColumn;
    // Either +1 or -1, so that the walk leads from the outline towards the middle.
    int step;
    std::vector<double> greys;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const Profile &c, std::ostream *os)
{
    *os << c.side << " row " << c.row;
}

class FaceProfile : public testing::TestWithParam<Profile>
{ };

// Along a row, away from the corners, each side shades exactly as given and then meets the
// flat 226 of the middle.
TEST_P(FaceProfile, ShadesInwardFromTheOutline)
{
    const Profile &p = GetParam();
    const arrowart::Greys body = arrowart::upBody();
    // The shades are computed as doubles, hence the tiny tolerance. UpperRight, for instance,
    // reads columns 23, 22, 21, 20 and 19.
    for (std::size_t i = 0; i < p.greys.size(); ++i)
        EXPECT_NEAR(grey(body, p.firstColumn + p.step * int(i), p.row), p.greys[i], 1e-9)
            << p.side << " step " << i;
}

// The side doubles as the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Sides, FaceProfile,
    testing::Values(Profile {"UpperLeft", 9, 7, +1, {246, 244, 241, 237, 233, 230, 227, 226}},
                    Profile {"UpperRight", 9, 23, -1, {205, 212, 219, 224, 226}},
                    Profile {"LowerLeft", 20, 6, +1, {191, 199, 209, 217, 222, 225, 225, 226}},
                    Profile {
                        "LowerRight", 20, 24, -1, {95, 116, 144, 173, 196, 212, 220, 224, 226}}),
    [](const testing::TestParamInfo<Profile> &info) { return info.param.side; });

TEST(ArrowArtwork, DownBodyIsTheUpBodyTurnedHalfATurn)
{
    const arrowart::Greys up = arrowart::upBody();
    const arrowart::Greys down = arrowart::downBody();
    // The turn takes (x, y) to (30 - x, 30 - y), which moves the light to the lower right: the
    // down body's right corner (30, 15) has the 89 of the up body's left corner (0, 15).
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            ASSERT_EQ(grey(down, x, y), grey(up, 30 - x, 30 - y)) << x << "," << y;
}

struct SolidBox
{
    Direction direction;
    // Pixel positions of the arrowhead's outermost columns and rows, both ends included.
    int left, right, top, bottom;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const SolidBox &c, std::ostream *os)
{
    *os << "direction " << int(c.direction);
}

class ArrowImage : public testing::TestWithParam<SolidBox>
{ };

// Both images of a direction: greys only, white outside the diamond, nothing inside brighter
// than 246, and the arrowhead's solid 80 filling its box, at the same place when pressed.
TEST_P(ArrowImage, HasItsArrowheadWhereItBelongs)
{
    const SolidBox &box = GetParam();
    for (bool pressed : {false, true}) {
        const image::TBitmap image = arrowart::arrowImage(box.direction, pressed);
        ASSERT_EQ(image.BitsPerPixel(), 8);
        ASSERT_EQ(image.Width(), Size);
        ASSERT_EQ(image.Height(), Size);
        // The box starts inside out so that the first match sets all four sides; with no match it
        // stays 31, -1, 31, -1 and fails the comparison.
        int left = Size, right = -1, top = Size, bottom = -1;
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                const std::uint32_t c = image.Pixel(x, y);
                // Multiplying repeats the low byte in all three channels, as 0x50 becomes
                // 0x505050, so equality means red, green and blue agree.
                ASSERT_EQ(c, (c & 0xFF) * 0x010101u) << "not a grey at " << x << "," << y;
                if (!arrowart::inDiamond(x, y))
                    ASSERT_EQ(c, 0xFFFFFFu) << x << "," << y;
                else
                    ASSERT_LE(c & 0xFF, 246u) << x << "," << y;
                // A pixel of exactly 80 counts wherever it lies, so a body shade that came to 80
                // outside the arrowhead would widen the box.
                if ((c & 0xFF) == 80) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_EQ((std::vector {left, right, top, bottom}),
                  (std::vector {box.left, box.right, box.top, box.bottom}))
            << (pressed ? "pressed" : "raised");
    }
}

// Left and Right mirror each other about column 15 (30 - 22 = 8), but Down is not Up mirrored: it
// covers rows 11 to 21, where a mirror image would cover 12 to 22.
INSTANTIATE_TEST_SUITE_P(Directions, ArrowImage,
                         testing::Values(SolidBox {Direction::Up, 10, 20, 8, 18},
                                         SolidBox {Direction::Right, 12, 22, 10, 20},
                                         SolidBox {Direction::Left, 8, 18, 10, 20},
                                         SolidBox {Direction::Down, 10, 20, 11, 21}));

} // namespace
