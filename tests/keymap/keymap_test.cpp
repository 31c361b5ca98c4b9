/*
 * Tests painting key rectangles into a 320 x 120 cell map, saving and loading that map, and the
 * hover text for a cell. The painting tests call renderRect on a fresh map and use paintedBounds
 * to turn the resulting cells back into a rectangle for comparison. The file tests share a fixture
 * that gives each test its own temporary folder. Throughout, a cell is one byte: the key code in
 * the low seven bits and the lock flag in the top bit.
 */
#include "keymap/keymap.h"
#include "platform/errors.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

using namespace keymap;

namespace {

// Where the image sits in the window. renderRect subtracts this from window coordinates to get
// cells.
constexpr std::int32_t ImageLeft = 9;
constexpr std::int32_t ImageTop = 9;

// The painted cells of a map, as the one rectangle they must form (or none).
std::optional<CellRect> paintedBounds(const KeyMapCells &map, std::uint8_t value)
{
    // Start values that the first match replaces. The value searched for must differ from the
    // map's background, or the background counts as painted too.
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    std::size_t count = 0;
    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x)
            if (map[cellIndex(x, y)] == value) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                ++count;
            }
    if (count == 0)
        return std::nullopt;
    // Both ends are inclusive, hence the + 1: columns 140 to 153 make a width of 14.
    CellRect r {minX, minY, maxX - minX + 1, maxY - minY + 1};
    // A hole or a stray cell makes the count fall short of the box: three cells in an L span 2 x
    // 2, and 3 is not 4. EXPECT is used because ASSERT cannot return from a function that yields a
    // value.
    EXPECT_EQ(count, std::size_t(r.w) * r.h) << "painted cells are not one rectangle";
    return r;
}

struct RenderCase
{
    const char *name;
    std::int32_t l, t, w, h; // toolbar-area coordinates (window minus the image's origin)
    // No value means that renderRect must return false and leave the map unpainted.
    std::optional<CellRect> painted;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failure
// messages.
void PrintTo(const RenderCase &c, std::ostream *os)
{
    *os << c.name;
}

class RenderClipping : public testing::TestWithParam<RenderCase>
{ };

TEST_P(RenderClipping, PaintsExactlyTheClippedRectangle)
{
    const RenderCase &c = GetParam();
    KeyMapCells map {};
    // The table is in toolbar-area coordinates: the image's origin is taken as (0, 0).
    EXPECT_EQ(renderRect(map, 7, false, c.l, c.t, c.w, c.h, 0, 0), c.painted.has_value());
    EXPECT_EQ(paintedBounds(map, 7), c.painted);
}

TEST(Render, StoredLayoutPaintsUnderTheRectangle)
{
    KeyMapCells map {};
    // 149 - 9 = 140 and 31 - 9 = 22, the corner expected below.
    EXPECT_TRUE(renderRect(map, 7, false, 149, 31, 14, 14, ImageLeft, ImageTop));
    EXPECT_EQ(paintedBounds(map, 7), (CellRect {140, 22, 14, 14}));
}

// Right and bottom edges are exclusive. LeftOfArea spans columns -9 to 4, of which 0 to 4 remain,
// so its width is 5; CrossesRightEdge keeps 320 - 310 = 10. The extreme rows catch 32-bit sums:
// HugePosition would wrap when its size is added, while MostNegativePosition ends at INT32_MIN +
// INT32_MAX = -1, just short of the area.
const RenderCase renderCases[] = {
    {"LeftOfArea", -9, 22, 14, 14, CellRect {0, 22, 5, 14}},
    {"EndsAtRightEdge", 306, 0, 14, 1, CellRect {306, 0, 14, 1}},
    {"CrossesRightEdge", 310, 0, 14, 1, CellRect {310, 0, 10, 1}},
    {"EndsAtBottomEdge", 0, 106, 1, 14, CellRect {0, 106, 1, 14}},
    {"CrossesBottomEdge", 0, 110, 1, 14, CellRect {0, 110, 1, 10}},
    {"WholeArea", 0, 0, 320, 120, CellRect {0, 0, 320, 120}},
    {"LargerThanArea", -50, -50, 1000, 1000, CellRect {0, 0, 320, 120}},
    {"RightOfArea", 320, 0, 14, 14, std::nullopt},
    {"BelowArea", 0, 120, 14, 14, std::nullopt},
    {"WhollyLeft", -14, 0, 14, 14, std::nullopt},
    {"WhollyAbove", 0, -14, 14, 14, std::nullopt},
    {"ZeroWidth", 10, 10, 0, 14, std::nullopt},
    {"NegativeHeight", 10, 10, 14, -3, std::nullopt},
    {"HugeSize", 5, 5, INT32_MAX, INT32_MAX, CellRect {5, 5, 315, 115}},
    {"HugePosition", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, std::nullopt},
    {"MostNegativePosition", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, std::nullopt},
    {"NegativeCornerHugeSize", -1, -1, INT32_MAX, INT32_MAX, CellRect {0, 0, 320, 120}},
    {"MostNegativeSize", 100, 50, INT32_MIN, INT32_MIN, std::nullopt},
};

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RenderClipping, testing::ValuesIn(renderCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Render, WindowOriginOverflowDoesNotWrap)
{
    // Left - Image1.Left would wrap in 32 bits.
    KeyMapCells map {};
    EXPECT_FALSE(renderRect(map, 3, false, INT32_MIN, 0, 14, 14, 9, 9));
    // Wrapped, INT32_MAX + 9 would become -2147483640, and adding the width would put the right
    // edge at 7, painting columns 0 to 6 by mistake.
    EXPECT_FALSE(renderRect(map, 3, false, INT32_MAX, 0, INT32_MAX, 14, -9, 9));
    EXPECT_EQ(paintedBounds(map, 3), std::nullopt);
}

TEST(Render, CellValueCarriesCodeAndLockAndReplacesWhatWasThere)
{
    KeyMapCells map {};
    // 0xB1 is code 49 with the lock bit. Starting from it shows that painting overwrites rather
    // than merges: the unlocked cases must clear the top bit, and code 0 must clear the whole
    // cell.
    map.fill(0xB1);
    const struct
    {
        int code;
        bool locked;
        std::uint8_t cell;
    } cases[] = {{0, true, 0x80}, {112, true, 0xF0}, {0, false, 0x00}, {49, false, 0x31}};
    for (const auto &c : cases) {
        ASSERT_TRUE(renderRect(map, c.code, c.locked, 9, 9, 2, 2, 9, 9));
        EXPECT_EQ(map[cellIndex(0, 0)], c.cell);
        EXPECT_EQ(map[cellIndex(1, 1)], c.cell);
        EXPECT_EQ(map[cellIndex(2, 0)], 0xB1) << "outside the rectangle";
    }
}

TEST(Render, NoSelectionPaintsNothing)
{
    KeyMapCells map {};
    // Code -1 stands for no selection and is refused even though the rectangle covers the whole
    // area. Code 0 differs: it paints, as the test above shows.
    EXPECT_FALSE(renderRect(map, -1, true, 9, 9, 320, 120, 9, 9));
    EXPECT_EQ(paintedBounds(map, 0x80), std::nullopt);
}

class MapFile : public testing::Test
{
protected:
    void SetUp() override { dir = testsupport::makeTemporaryFolder("keymap-test"); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string file(const char *name) const { return (dir / name).string(); }
    void writeBytes(const std::string &path, std::size_t n, std::uint8_t value) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // a test loads them. Opening truncates, so a reused name holds exactly n bytes.
        std::ofstream(path, std::ios::binary) << std::string(n, char(value));
    }

    std::filesystem::path dir;
};

TEST_F(MapFile, SaveWritesTheCellsAndLoadBringsThemBack)
{
    KeyMapCells map {};
    const std::string path = file("kbd.map");
    // A first save of an empty map leaves a file behind, so the second save must replace it rather
    // than append; 320 * 120 cells make 38400 bytes.
    saveMapFile(map, path);
    EXPECT_EQ(std::filesystem::file_size(path), 38400u);

    // i * 7 alone repeats every four rows in a byte, since 4 * 320 * 7 is a multiple of 256.
    // Adding the row number makes all rows differ, so a shifted row shows.
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = std::uint8_t(i * 7 + i / 320);
    saveMapFile(map, path);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 38400u);
    EXPECT_EQ(std::uint8_t(bytes[cellIndex(5, 2)]), map[cellIndex(5, 2)]);

    KeyMapCells loaded {};
    EXPECT_EQ(loadMapFile(loaded, path), 38400u);
    EXPECT_EQ(loaded, map);
}

TEST_F(MapFile, PartialLoadsReplaceOnlyWhatTheFileHolds)
{
    // An empty or short file is no error: the load returns the bytes it took and the later cells
    // keep 0x07. Of 40000 bytes the last 1600 are ignored.
    const struct
    {
        std::size_t size;
        std::size_t replaced;
    } cases[] = {{0, 0}, {10, 10}, {38399, 38399}, {38400, 38400}, {40000, 38400}};
    for (const auto &c : cases) {
        const std::string path = file("part.map");
        writeBytes(path, c.size, 0x42);
        KeyMapCells map;
        map.fill(0x07);
        EXPECT_EQ(loadMapFile(map, path), c.replaced);
        for (std::size_t i = 0; i < map.size(); ++i)
            ASSERT_EQ(map[i], i < c.replaced ? 0x42 : 0x07) << "size " << c.size << " cell " << i;
    }
}

TEST_F(MapFile, FailuresNameThePathAndChangeNothing)
{
    KeyMapCells map;
    map.fill(0x33);
    const std::string missing = file("missing.map");
    // Caught by hand rather than with EXPECT_THROW because the message is compared too; FAIL marks
    // the case where nothing is thrown.
    try {
        loadMapFile(map, missing);
        FAIL();
    } catch (const platform::FileOpenError &e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    EXPECT_EQ(map[0], 0x33);

    // The parent folder does not exist, and saving must fail rather than create it.
    const std::string badFolder = file("no-such-folder/kbd.map");
    try {
        saveMapFile(map, badFolder);
        FAIL();
    } catch (const platform::FileCreateError &e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + badFolder);
    }
}

TEST(HoverText, ShowsPositionEntryAndLock)
{
    KeyMapCells map {};
    // Code 0 reads as None, and the lock adds a suffix even there. 0x6B is code 107, and 0xF0 is
    // code 112 with the lock; the last two cells lie in the map's bottom corners.
    map[cellIndex(17, 3)] = 0x00;
    map[cellIndex(5, 7)] = 0x80;
    map[cellIndex(200, 45)] = 0xB1;
    map[cellIndex(0, 119)] = 0x6B;
    map[cellIndex(319, 119)] = 0xF0;
    EXPECT_EQ(hoverText(map, 17, 3), "17:3 None");
    EXPECT_EQ(hoverText(map, 5, 7), "5:7 None Locked");
    EXPECT_EQ(hoverText(map, 200, 45), "200:45 KBD_esc          49 Locked");
    EXPECT_EQ(hoverText(map, 0, 119), "0:119 KBD_NT //next toolbar");
    EXPECT_EQ(hoverText(map, 319, 119), "319:119 KBD_MMC //middle mouse click Locked");
}

TEST(HoverText, CodeWithoutEntryRaisesTheListIndexError)
{
    KeyMapCells map {};
    // The message must give 117, the code without its lock bit, not the cell's 245.
    map[cellIndex(3, 4)] = 0xF5; // code 117, locked
    try {
        hoverText(map, 3, 4);
        FAIL();
    } catch (const platform::ListIndexError &e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (117)");
    }
}

} // namespace
