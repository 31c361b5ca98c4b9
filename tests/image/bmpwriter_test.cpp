/*
 * Checks the BMP writer against the file layout itself, then against the reader. The parameterised
 * test builds a patterned bitmap, saves it to memory, compares header fields at fixed offsets with
 * numbers written out in the case table, and loads the bytes back. Because the table states
 * stride, depth and colour count itself, a mistake shared by writer and reader still shows. The
 * remaining tests pin row order, a short colour table, the refusal of empty bitmaps and the round
 * trip through a file.
 */
#include "image/bitmap.h"
#include "platform/errors.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>

using image::TBitmap;

namespace {

// Reads four bytes, lowest first, without a bounds check, so d must reach at least to at + 3. Each
// byte is widened before its shift, which keeps a top byte of 0x80 or more out of a signed int's
// sign bit.
std::uint32_t le32(const std::vector<std::uint8_t> &d, std::size_t at)
{
    return std::uint32_t(d[at]) | (std::uint32_t(d[at + 1]) << 8) | (std::uint32_t(d[at + 2]) << 16)
        | (std::uint32_t(d[at + 3]) << 24);
}

// A bitmap of the given format whose pixels all differ from their neighbours, so that a row or
// column written in the wrong place shows.
TBitmap patterned(int width, int height, int bpp)
{
    std::vector<std::uint32_t> table;
    // Up to 8 bpp a pixel is an index, so the table gets an entry for each one: 2 at 1 bpp, 256 at
    // 8 bpp. Deeper formats hold colours and leave it empty.
    if (bpp <= 8)
        for (int i = 0; i < (1 << bpp); ++i)
            table.push_back(std::uint32_t(i * 0x010203) & 0xFFFFFF);
    TBitmap b(width, height, bpp, table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y,
                       bpp <= 8 ? std::uint32_t(x * 7 + y * 3) % (1u << bpp)
                                : std::uint32_t(x * 0x10101 + y * 0x30507) & 0xFFFFFF);
    return b;
}

} // namespace

struct WriterCase
{
    int width, height, bpp;
    // stride is the row's bytes rounded up to a multiple of four: 33 pixels at 1 bpp need 5 bytes
    // and take 8.
    std::uint32_t fileBpp, stride, tableEntries;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const WriterCase &c, std::ostream *os)
{
    *os << c.width << " x " << c.height << ", " << c.bpp << " bpp";
}

class BmpWriter : public testing::TestWithParam<WriterCase>
{ };

TEST_P(BmpWriter, WritesHeadersAndReadsBackIdentical)
{
    const WriterCase c = GetParam();
    const TBitmap original = patterned(c.width, c.height, c.bpp);
    const std::vector<std::uint8_t> file = original.SaveToMemory();

    const std::uint32_t offBits = 14 + 40 + 4 * c.tableEntries;
    // Stops here on a wrong size, because the header reads below index the vector unchecked. For
    // 31 x 31 at 1 bpp this is 62 + 4 * 31 = 186.
    ASSERT_EQ(file.size(), offBits + c.stride * c.height);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 10), offBits);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), std::uint32_t(c.width));
    EXPECT_EQ(le32(file, 22), std::uint32_t(c.height)); // positive: bottom-up
    // The depth is a two-byte field; the mask drops the low half of the compression field that
    // follows at 30.
    EXPECT_EQ(le32(file, 28) & 0xFFFF, c.fileBpp);
    EXPECT_EQ(le32(file, 30), 0u);
    EXPECT_EQ(le32(file, 34), c.stride * c.height);
    EXPECT_EQ(le32(file, 46), c.tableEntries);

    TBitmap back;
    back.LoadFromMemory(file.data(), file.size());
    ASSERT_EQ(back.Width(), c.width);
    ASSERT_EQ(back.Height(), c.height);
    EXPECT_EQ(back.BitsPerPixel(), int(c.fileBpp));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(back.Pixel(x, y), original.Pixel(x, y)) << x << "," << y;
    // 16 and 32 bpp bitmaps come back as 24 bpp, so for them just size and pixels are compared.
    if (c.bpp == int(c.fileBpp)) {
        EXPECT_EQ(back, original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BmpWriter,
    testing::Values(WriterCase {31, 31, 1, 1, 4, 2}, WriterCase {33, 2, 1, 1, 8, 2},
                    WriterCase {5, 3, 4, 4, 4, 16}, WriterCase {7, 4, 8, 8, 8, 256},
                    WriterCase {5, 3, 24, 24, 16, 0}, WriterCase {3, 2, 16, 24, 12, 0},
                    WriterCase {320, 120, 32, 24, 960, 0}));

TEST(BmpWriter, FirstFileRowIsTheBottomRow)
{
    TBitmap b(1, 2, 24);
    b.SetPixel(0, 0, 0x0000FF); // top: red
    b.SetPixel(0, 1, 0xFF0000); // bottom: blue
    const auto file = b.SaveToMemory();
    // Each row is blue, green, red and one padding byte, since 3 bytes round up to 4.
    const std::uint8_t expected[8] = {0xFF, 0, 0, 0, 0, 0, 0xFF, 0};
    EXPECT_EQ(std::memcmp(file.data() + 54, expected, 8), 0);
}

TEST(BmpWriter, ShortColourTableIsWrittenWithItsCount)
{
    TBitmap b(2, 1, 8, {0x0000FF, 0x00FF00, 0xFF0000});
    b.SetPixel(1, 0, 2);
    const auto file = b.SaveToMemory();
    EXPECT_EQ(le32(file, 46), 3u);
    EXPECT_EQ(le32(file, 10), 14u + 40 + 12);
    // Entries are stored blue, green, red, 0.
    const std::uint8_t red[4] = {0, 0, 0xFF, 0};
    EXPECT_EQ(std::memcmp(file.data() + 54, red, 4), 0);
    TBitmap back;
    back.LoadFromMemory(file.data(), file.size());
    EXPECT_EQ(back, b);
}

TEST(BmpWriter, EmptyBitmapIsRefused)
{
    EXPECT_THROW(TBitmap().SaveToMemory(), platform::InvalidGraphic);
    EXPECT_THROW(TBitmap(4, 0, 24).SaveToMemory(), platform::InvalidGraphic);
}

TEST(BmpWriter, SaveToFileRoundTrips)
{
    const testsupport::ScratchFolder scratch;
    const auto path = scratch / "roundtrip.bmp";
    const TBitmap original = patterned(9, 5, 1);
    original.SaveToFile(path.string());
    TBitmap back;
    back.LoadFromFile(path.string());
    EXPECT_EQ(back, original);
}
