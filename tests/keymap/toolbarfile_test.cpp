/*
 * Checks how a picture becomes the pixel part of a toolbar file and how that file is laid out on
 * disk. A picture height goes through toolbarRows, convertToolbarPixels fills a 320-wide RGB565
 * buffer from a pixel callback or a bitmap, and encodeToolbar or writeToolbarFile puts out a row
 * count, the pixels and the key cells. The bitmap route is held against the per-pixel route, which
 * serves as the reference. Tests that touch the disk share a fixture with a folder of its own.
 */
#include "keymap/toolbarfile.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

using namespace keymap;

namespace {

// Red sits in the low byte of the input and in the top five bits of the result. 0x123456 has
// R=0x56, G=0x34, B=0x12; shifted right by 3, 2 and 3 they are 0x0A, 0x0D and 0x02, which pack to
// 0x5000 + 0x01A0 + 0x0002 = 0x51A2. The last two inputs show that the top byte has no effect.
TEST(Rgb565, DropsTheLowBits)
{
    const struct
    {
        std::uint32_t color; // 0x00BBGGRR
        std::uint16_t rgb565;
    } cases[] = {
        {0x000000, 0x0000}, {0xFFFFFF, 0xFFFF},   {0x0000FF, 0xF800},   {0x00FF00, 0x07E0},
        {0xFF0000, 0x001F}, {0x808080, 0x8410},   {0xC0C0C0, 0xC618},   {0x123456, 0x51A2},
        {0x070307, 0x0000}, {0xFFFFFFFF, 0xFFFF}, {0xAB000000, 0x0000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toRgb565(c.color), c.rgb565) << std::hex << c.color;
}

// Heights are clamped to 0 through 120: a negative one gives no rows, and 121 loses one row.
TEST(ToolbarRows, TallPicturesAreCutToTheKeyMap)
{
    EXPECT_EQ(toolbarRows(0), 0);
    EXPECT_EQ(toolbarRows(-5), 0);
    EXPECT_EQ(toolbarRows(1), 1);
    EXPECT_EQ(toolbarRows(120), 120);
    EXPECT_EQ(toolbarRows(121), 120);
    EXPECT_EQ(toolbarRows(1 << 30), 120);
}

class ToolbarFile : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("toolbar-test");
        path = (dir / "bar.tvk").string();
    }
    // Runs after a failed ASSERT too, so a test may return early without leaving its folder
    // behind.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string readAll() const
    {
        // Binary mode keeps the bytes as they are on platforms whose text mode translates line
        // ends. A file that cannot be opened reads as an empty string, which the size checks then
        // report.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::filesystem::path dir;
    std::string path;
};

// A picture `width` pixels wide and `height` rows high: red at (0,0), green at (1,0), blue at
// (0,1), white everywhere else; 0xFFFFFFFF outside, as the platform reports it.
PixelQuery tinyPicture(int width, int height)
{
    // Width and height are captured by value, because the returned callback outlives this call's
    // parameters.
    return [=](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFF;
        if (x == 0 && y == 0)
            return 0x0000FF;
        if (x == 1 && y == 0)
            return 0x00FF00;
        if (x == 0 && y == 1)
            return 0xFF0000;
        // One more marked pixel, black at (2,1), which the layout test reads back as 0x0000.
        if (x == 2 && y == 1)
            return 0x000000;
        return 0xFFFFFF;
    };
}

// A bitmap of every format with random pixels: the indexed ones with a colour table shorter
// than their indices reach (those beyond it read as black), and random bytes after each row's
// last pixel.
image::TBitmap randomPicture(int width, int height, int bpp, std::mt19937 &random)
{
    std::vector<std::uint32_t> table;
    if (bpp <= 8) {
        table.resize(std::size_t(1) << bpp);
        for (auto &color : table)
            color = random(); // the top byte is no part of the colour
        // Sixteen entries become 12 and 256 become 192; a 1-bit table keeps both entries, since 2
        // / 4 is 0.
        table.resize(table.size() - table.size() / 4);
    }
    image::TBitmap picture(width, height, bpp, table);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = picture.ScanLine(y);
        for (std::size_t i = 0; i < picture.RowBytes(); ++i)
            row[i] = std::uint8_t(random());
    }
    return picture;
}

TEST(ToolbarPixels, ARowAtATimeFromTheScanLinesIsPixelForPixelTheSame)
{
    // A fixed seed gives the same pictures on each run, so a failure can be repeated.
    std::mt19937 random(1207);
    for (const int bpp : {1, 4, 8, 16, 24, 32}) {
        for (const int width : {1, 2, 7, 9, 300, 320, 333}) {
            for (const int height : {1, 3, 120, 131}) {
                const image::TBitmap stored = randomPicture(width, height, bpp, random);
                // The same picture as a BMP file read back keeps its rows where the file has
                // them, the last one first.
                image::TBitmap read;
                read.LoadFromMemory(stored.SaveToMemory());
                // A negative stride means the next row down lies earlier in memory. Without it the
                // second picture would only repeat the first one's test.
                ASSERT_LT(read.RowStride(), 0);
                for (const image::TBitmap *picture :
                     {&stored, static_cast<const image::TBitmap *>(&read)}) {
                    // The picture's own height, seven rows past its bottom edge, and none; with
                    // heights 120 and 131 the counts also pass the 120 rows of the buffer.
                    for (const int rows : {height, height + 7, 0}) {
                        ToolbarPixelBuffer byPixel, byRow;
                        // Both buffers start with the same marker, so rows neither call writes
                        // compare equal and a stray write by one of them shows.
                        byPixel.fill(0x1234);
                        byRow.fill(0x1234);
                        convertToolbarPixels(byPixel, rows,
                                             [&](int x, int y) { return picture->Pixel(x, y); });
                        convertToolbarPixels(byRow, rows, *picture);
                        ASSERT_EQ(byRow, byPixel)
                            << bpp << " bits, " << width << " x " << height << ", " << rows
                            << " rows" << (picture == &read ? ", read back" : "");

                        KeyMapCells map;
                        for (auto &cell : map)
                            cell = std::uint8_t(random());
                        ASSERT_EQ(encodeToolbar(rows, *picture, map),
                                  encodeToolbar(rows, byPixel, map))
                            << bpp << " bits, " << width << " x " << height << ", " << rows
                            << " rows";
                    }
                }
            }
        }
    }
}

// With no pixels at all, the three rows asked for are outside the picture and come out white,
// while row 3 keeps its zero.
TEST(ToolbarPixels, AnEmptyBitmapGivesWhiteRows)
{
    ToolbarPixelBuffer pixels {};
    convertToolbarPixels(pixels, 3, image::TBitmap());
    EXPECT_EQ(pixels[cellIndex(0, 0)], 0xFFFF);
    EXPECT_EQ(pixels[cellIndex(319, 2)], 0xFFFF);
    EXPECT_EQ(pixels[cellIndex(0, 3)], 0);
}

TEST_F(ToolbarFile, FromABitmapIsTheFileOfItsConvertedPixels)
{
    std::mt19937 random(44);
    // The picture has 140 rows and 120 are asked for, so the last 20 must not reach the file.
    const image::TBitmap picture = randomPicture(320, 140, 24, random);
    KeyMapCells map;
    for (auto &cell : map)
        cell = std::uint8_t(random());
    ToolbarPixelBuffer pixels {};
    convertToolbarPixels(pixels, 120, [&](int x, int y) { return picture.Pixel(x, y); });
    writeToolbarFile(path, 120, picture, map);
    const std::vector<std::uint8_t> expected = encodeToolbar(120, pixels, map);
    EXPECT_EQ(readAll(), std::string(expected.begin(), expected.end()));
}

TEST_F(ToolbarFile, IsHeightPixelsAndKeyRowsByteForByte)
{
    ToolbarPixelBuffer pixels {};
    KeyMapCells map {};
    map[cellIndex(0, 0)] = 0x85;
    map[cellIndex(319, 1)] = 0x71;
    map[cellIndex(0, 2)] = 0x33; // row 2 is not part of a 2-row file

    const int rows = toolbarRows(2);
    convertToolbarPixels(pixels, rows, tinyPicture(300, 2));
    writeToolbarFile(path, rows, pixels, map);

    const std::string bytes = readAll();
    // A row takes 320 * 2 bytes of pixels and 320 bytes of keys, 960 together, after a 4-byte row
    // count.
    ASSERT_EQ(bytes.size(), 4u + 960u * 2);
    auto at = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
    auto pixel = [&](int x, int y) {
        // Pixel (1,0) starts at byte 6 and pixel (0,1) at byte 644, low byte first.
        const std::size_t o = 4 + 2 * std::size_t(x + 320 * y);
        return std::uint16_t(at(o) | at(o + 1) << 8);
    };
    EXPECT_EQ(pixel(0, 0), 0xF800);
    EXPECT_EQ(at(4), 0x00);
    EXPECT_EQ(at(5), 0xF8);
    EXPECT_EQ(pixel(1, 0), 0x07E0);
    EXPECT_EQ(pixel(0, 1), 0x001F);
    EXPECT_EQ(pixel(2, 1), 0x0000);
    EXPECT_EQ(pixel(299, 1), 0xFFFF);
    EXPECT_EQ(pixel(300, 0), 0xFFFF) << "columns beyond a narrow picture are white";
    // The key cells follow the pixels of both rows, at byte 1284. A third key row would put its
    // 0x33 right after the last byte expected here.
    const std::size_t keys = 4 + 640 * 2;
    EXPECT_EQ(at(keys + 0), 0x85);
    EXPECT_EQ(at(keys + 320 + 319), 0x71);
    EXPECT_EQ(bytes.find('\x33', keys), std::string::npos);
}

TEST_F(ToolbarFile, SizesFollowTheHeightAndReplaceALongerFile)
{
    // Longer than the largest toolbar file, 4 + 960 * 120 = 115204 bytes, so a tail left in place
    // would show in the size. The temporary stream closes at the end of this statement, before the
    // file is written again.
    std::ofstream(path, std::ios::binary) << std::string(200000, 'x');
    ToolbarPixelBuffer pixels {};
    KeyMapCells map {};
    for (int height : {1, 20, 120, 400}) {
        const int rows = toolbarRows(height);
        convertToolbarPixels(pixels, rows, tinyPicture(400, height));
        writeToolbarFile(path, rows, pixels, map);
        const std::string bytes = readAll();
        EXPECT_EQ(bytes.size(), 4u + 960u * std::size_t(rows)) << height;
        EXPECT_EQ(std::uint8_t(bytes[0]), std::uint8_t(rows));
        EXPECT_EQ(bytes.substr(1, 3), std::string(3, '\0'));
    }
}

// The count skips toolbarRows here, so conversion and writing must each cut 5000 to the 120 rows
// their buffers hold.
TEST_F(ToolbarFile, ARowCountBeyondTheBuffersIsCutTo120)
{
    ToolbarPixelBuffer pixels {};
    KeyMapCells map {};
    convertToolbarPixels(pixels, 5000, tinyPicture(320, 5000));
    writeToolbarFile(path, 5000, pixels, map);
    const std::string bytes = readAll();
    ASSERT_EQ(bytes.size(), 4u + 960u * 120);
    EXPECT_EQ(std::uint8_t(bytes[0]), 120);
}

TEST_F(ToolbarFile, LaterRowsOfThePixelBufferKeepTheirValues)
{
    ToolbarPixelBuffer pixels;
    pixels.fill(0x1234);
    convertToolbarPixels(pixels, 20, tinyPicture(320, 20));
    EXPECT_EQ(pixels[cellIndex(319, 19)], 0xFFFF);
    EXPECT_EQ(pixels[cellIndex(0, 20)], 0x1234);
}

} // namespace
