#include "bmpbytes.h"

#include "image/bitmap.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace bmptest;
using image::TBitmap;

TEST(TBitmap, EmptyUntilGivenAWidth)
{
    EXPECT_TRUE(TBitmap().Empty());
    EXPECT_EQ(TBitmap().Height(), 0);
    EXPECT_EQ(TBitmap().BitsPerPixel(), 0);
    EXPECT_TRUE(TBitmap(0, 5, 24).Empty());
    EXPECT_FALSE(TBitmap(1, 1, 1).Empty());
    EXPECT_THROW(TBitmap(1, 1, 2), platform::InvalidGraphic);
    EXPECT_THROW(TBitmap(-1, 1, 8), platform::InvalidGraphic);
}

TEST(TBitmap, PixelOutsideIsTheInvalidColour)
{
    const TBitmap b(3, 2, 24);
    for (auto [x, y] : {std::pair {-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-2147483647 - 1, 0}})
        EXPECT_EQ(b.Pixel(x, y), TBitmap::InvalidColor) << x << "," << y;
    EXPECT_EQ(TBitmap().Pixel(0, 0), TBitmap::InvalidColor);
    EXPECT_EQ(b.Pixel(2, 1), 0u);
}

TEST(TBitmap, IndexBeyondTheTableReadsBlack)
{
    TBitmap b(3, 1, 8, {0xFFFFFF, 0x00FF00});
    b.SetPixel(0, 0, 1);
    b.SetPixel(1, 0, 2);
    b.SetPixel(2, 0, 255);
    EXPECT_EQ(b.Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(b.Pixel(1, 0), 0u);
    EXPECT_EQ(b.Pixel(2, 0), 0u);
}

TEST(TBitmap, CopiesAreIndependent)
{
    TBitmap a(2, 2, 8, {0, 0xFFFFFF});
    TBitmap b = a;
    b.SetPixel(1, 1, 1);
    b.SetColorTable({0x0000FF});
    EXPECT_EQ(a.PixelIndex(1, 1), 0u);
    EXPECT_EQ(a.ColorTable().size(), 2u);
    a = b;
    EXPECT_EQ(a, b);

    const TBitmap c = std::move(b);
    EXPECT_EQ(c, a);
    EXPECT_TRUE(b.Empty()); // NOLINT(bugprone-use-after-move): moved-from is a usable empty bitmap
    EXPECT_EQ(b, TBitmap());
    EXPECT_EQ(b.Pixel(0, 0), TBitmap::InvalidColor);
}

// A one-bit picture keeps its bits, the bits after its last pixel and its two-entry table
// exactly as the file stored them, with the file's last row as scan line 0.
TEST(TBitmap, OneBitKeepsWhatTheFileStored)
{
    // 9 x 2, white first, black second; rows padded to 4 bytes. Bottom row first in the file.
    const Bytes pixels = {0x00, 0x7F, 0xAA, 0xBB, // bottom row: pixel 0..7 white, pixel 8 black
                          0x80, 0x3F, 0xCC, 0xDD}; // top row: pixel 0 black, 1..8 white
    const Bytes file = bmpFile(9, 2, 1, 0, table({0xFFFFFF, 0x000000}), pixels, 2);
    TBitmap b;
    ASSERT_EQ(decode(file, &b), Outcome::Reads);
    ASSERT_EQ(b.BitsPerPixel(), 1);
    EXPECT_EQ(b.RowBytes(), 2u);
    EXPECT_EQ(b.ColorTable(), (std::vector<std::uint32_t> {0xFFFFFF, 0x000000}));
    EXPECT_EQ(b.ScanLine(0)[0], 0x80);
    EXPECT_EQ(b.ScanLine(0)[1], 0x3F); // the seven bits after pixel 8 as stored
    EXPECT_EQ(b.ScanLine(1)[0], 0x00);
    EXPECT_EQ(b.ScanLine(1)[1], 0x7F);
    EXPECT_EQ(b.Pixel(0, 0), 0x000000u);
    EXPECT_EQ(b.Pixel(1, 0), 0xFFFFFFu);
    EXPECT_EQ(b.Pixel(8, 1), 0xFFFFFFu);
    // Saved again, the file's rows come back byte for byte, padding aside.
    const Bytes saved = b.SaveToMemory();
    ASSERT_EQ(saved.size(), file.size());
    EXPECT_TRUE(std::equal(saved.begin() + 62, saved.begin() + 64, pixels.begin()));
    EXPECT_TRUE(std::equal(saved.begin() + 66, saved.begin() + 68, pixels.begin() + 4));
}

TEST(TBitmap, FourBitPixelsTakeTheHighNibbleFirst)
{
    const Bytes file = bmpFile(3, 1, 4, 0, table({0, 0xFF, 0xFF00, 0xFF0000}), {0x12, 0x30, 0, 0});
    TBitmap b;
    ASSERT_EQ(decode(file, &b), Outcome::Reads);
    EXPECT_EQ(b.PixelIndex(0, 0), 1u);
    EXPECT_EQ(b.PixelIndex(1, 0), 2u);
    EXPECT_EQ(b.PixelIndex(2, 0), 3u);
    EXPECT_EQ(b.Pixel(2, 0), 0xFF0000u);
}
