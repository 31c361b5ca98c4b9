#include "controls/maskregion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Black = 0x000000;

using Picture = std::vector<std::string>;

// A one-bit mask from rows of '1' and '0', one character per pixel; `padding` fills the bits
// after the last pixel of each row.
image::TBitmap makeMask(const Picture &bits, std::vector<std::uint32_t> table, bool padding)
{
    const int width = bits.empty() ? 0 : int(bits[0].size());
    image::TBitmap mask(width, int(bits.size()), 1, std::move(table));
    for (int y = 0; y < mask.Height(); ++y) {
        std::uint8_t *row = mask.ScanLine(y);
        for (int x = 0; x < int(mask.RowBytes()) * 8; ++x) {
            const bool set = x < width ? bits[y][x] == '1' : padding;
            if (set)
                row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
        }
    }
    return mask;
}

// The region drawn as rows of '#' (inside) and '.' (outside), over a box of the given size.
Picture drawRegion(const QRegion &region, int width, int height)
{
    Picture rows(height, std::string(width, '.'));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (region.contains(QPoint(x, y)))
                rows[y][x] = '#';
    return rows;
}

Picture diamond(char in, char out)
{
    Picture rows;
    for (int y = 0; y < 31; ++y) {
        std::string row;
        for (int x = 0; x < 31; ++x)
            row += std::abs(x - 15) + std::abs(y - 15) <= 15 ? in : out;
        rows.push_back(row);
    }
    return rows;
}

// The same shape built the slow way: the full rectangle, each cut run of the expected picture
// subtracted on its own. Qt keeps the result in its banded form, which a region built in one go
// must match rectangle for rectangle.
QRegion subtractedRunByRun(const image::TBitmap &mask, const Picture &expected)
{
    QRegion region(0, 0, mask.Width(), mask.Height());
    for (int y = 0; y < int(expected.size()); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            if (expected[y][x] == '.')
                region -= QRegion(x, y, 1, 1);
    return region;
}

struct RegionCase
{
    const char *name;
    Picture bits;
    std::vector<std::uint32_t> table;
    bool padding;
    Picture expected;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const RegionCase &c, std::ostream *os)
{
    *os << c.name;
}

class RegionFromMaskTest : public testing::TestWithParam<RegionCase>
{ };

TEST_P(RegionFromMaskTest, KeepsExactlyThePixelsOfTheShape)
{
    const RegionCase &c = GetParam();
    const image::TBitmap mask = makeMask(c.bits, c.table, c.padding);
    const QRegion region = RegionFromMask(mask);
    EXPECT_TRUE(region.subtracted(QRegion(0, 0, mask.Width(), mask.Height())).isEmpty())
        << "the region reaches outside the mask";
    EXPECT_EQ(drawRegion(region, mask.Width(), mask.Height()), c.expected);
    EXPECT_EQ(region, subtractedRunByRun(mask, c.expected)) << "not in Qt's own banded form";
}

INSTANTIATE_TEST_SUITE_P(
    Masks, RegionFromMaskTest,
    testing::Values(
        // The arrow buttons' mask: 31 wide, so each row's 32nd bit is padding (0, white).
        RegionCase {"Diamond", diamond('1', '0'), {White, Black}, false, diamond('#', '.')},
        RegionCase {"DiamondWithReversedTable",
                    diamond('0', '1'),
                    {Black, White},
                    false,
                    diamond('#', '.')},
        RegionCase {
            "BlackCornerStillCutsWhite", {"1000", "0010"}, {White, Black}, false, {"#...", "..#."}},
        RegionCase {"Width1", {"1", "0", "1"}, {White, Black}, true, {"#", ".", "#"}},
        // Column 8 lives in the second byte; padding of the cut value runs off the edge.
        RegionCase {"Width9CutPadding",
                    {"110000001", "111111110"},
                    {White, Black},
                    false,
                    {"##......#", "########."}},
        RegionCase {"Width9KeptPadding",
                    {"110000001", "111111110"},
                    {White, Black},
                    true,
                    {"##......#", "########."}},
        RegionCase {"Width32",
                    {"10101010101010101010101010101011"},
                    {White, Black},
                    false,
                    {"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.##"}},
        RegionCase {"NoCutPixel", {"111", "111"}, {White, Black}, false, {"###", "###"}},
        RegionCase {"OnlyCutPixels", {"000", "000"}, {White, Black}, true, {"...", "..."}},
        // Both colours with red: the corner's colour is cut.
        RegionCase {"BothRed", {"1100", "0110"}, {0x0000FF, White}, false, {"..##", "#..#"}},
        // Neither colour with red: the colour that differs from the corner is cut.
        RegionCase {"NoRed", {"1100", "0110"}, {Black, 0xFF0000}, false, {"##..", ".##."}}),
    [](const testing::TestParamInfo<RegionCase> &info) { return info.param.name; });

// No row, or rows without a pixel (and so without a byte to read): an empty region.
TEST(RegionFromMaskTest, ZeroRowsOrColumnsGiveAnEmptyRegion)
{
    for (const QSize size : {QSize(5, 0), QSize(0, 3)}) {
        const image::TBitmap mask(size.width(), size.height(), 1, {White, Black});
        EXPECT_TRUE(RegionFromMask(mask).isEmpty()) << size.width() << " x " << size.height();
    }
}

// The twelve arrow buttons share one mask: its region is built once and shared.
TEST(RegionFromMaskTest, IdenticalMasksShareOneRegion)
{
    const image::TBitmap first = makeMask(diamond('1', '0'), {White, Black}, false);
    const image::TBitmap second = first;
    const QRegion a = RegionFromMask(first);
    const QRegion b = RegionFromMask(second);
    EXPECT_EQ(a.rectCount(), 31);
    EXPECT_EQ(a.begin(), b.begin()) << "the same rectangles, not a copy";

    // A different mask gets its own region, and the first one is still right afterwards.
    image::TBitmap other = first;
    other.SetPixel(15, 0, 0);
    EXPECT_FALSE(RegionFromMask(other).contains(QPoint(15, 0)));
    EXPECT_TRUE(RegionFromMask(first).contains(QPoint(15, 0)));
}

} // namespace
