#include "keymap/toolbarfile.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace keymap;

namespace {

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
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string readAll() const
    {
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
    return [=](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFFFFFFFF;
        if (x == 0 && y == 0)
            return 0x0000FF;
        if (x == 1 && y == 0)
            return 0x00FF00;
        if (x == 0 && y == 1)
            return 0xFF0000;
        if (x == 2 && y == 1)
            return 0x000000;
        return 0xFFFFFF;
    };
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
    ASSERT_EQ(bytes.size(), 4u + 960u * 2);
    auto at = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x02\x00\x00\x00", 4));
    auto pixel = [&](int x, int y) {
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
    const std::size_t keys = 4 + 640 * 2;
    EXPECT_EQ(at(keys + 0), 0x85);
    EXPECT_EQ(at(keys + 320 + 319), 0x71);
    EXPECT_EQ(bytes.find('\x33', keys), std::string::npos);
}

TEST_F(ToolbarFile, SizesFollowTheHeightAndReplaceALongerFile)
{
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
