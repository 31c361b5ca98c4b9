// Reading toolbar and map files back, and describing their zones.
#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/toolbarreader.h"
#include "keymap/zones.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace keymap;

namespace {

// Builds a file image that is zero apart from its height field, stored low byte first in the first
// four bytes. A size under 4 cuts that field short, which is how the tests get files of 0 and 3
// bytes. The cast to unsigned keeps the shifts well defined for negative heights: -1 becomes four
// bytes of 0xFF.
std::vector<std::uint8_t> toolbarBytes(std::int32_t heightField, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size, 0);
    for (int i = 0; i < 4 && std::size_t(i) < size; ++i)
        bytes[std::size_t(i)] = std::uint8_t(std::uint32_t(heightField) >> (8 * i));
    return bytes;
}

// Later strokes overwrite earlier ones, so tests build overlaps by the order of their calls.
// Nothing is clipped: the caller keeps the rectangle inside the map, or the index leaves its row
// or the array.
void paint(KeyMapCells &cells, int left, int top, int width, int height, std::uint8_t value)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            cells[std::size_t(cellIndex(x, y))] = value;
}

TEST(Rgb565Widening, GivesEveryValueBackAndKeepsBlackAndWhite)
{
    // The counter is wider than 16 bits because a std::uint16_t would wrap from 0xFFFF to 0 and
    // the loop would not end.
    for (std::uint32_t value = 0; value <= 0xFFFF; ++value)
        ASSERT_EQ(toRgb565(fromRgb565(std::uint16_t(value))), value);
    EXPECT_EQ(fromRgb565(0x0000), 0x000000u);
    EXPECT_EQ(fromRgb565(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(fromRgb565(0xF800), 0x0000FFu); // red sits in the low byte of 0x00BBGGRR
    // A mid grey shows how low bits are filled: the five-bit 16 of red and blue widens to 0x84,
    // the six-bit 32 of green to 0x82. Shifting alone would give 0x80 for all three and turn white
    // into 0xF8FCF8.
    EXPECT_EQ(fromRgb565(0x8410), 0x848284u);
}

TEST(ToolbarReader, ReadsPixelsAndCellsAtTheirOffsets)
{
    // Two rows take 4 + 960 * 2 = 1924 bytes: the height, 640 two-byte pixels, then 640 one-byte
    // cells. Pixel (1, 1) is number 321, at byte 646. Cell (319, 1) is number 639, at byte 4 +
    // 1280 + 639 = 1923, the last of the file.
    auto bytes = toolbarBytes(2, toolbarFileSize(2));
    bytes[4 + 2 * 321] = 0x1F; // pixel (1, 1), low byte
    bytes[4 + 2 * 321 + 1] = 0xF8; // its high byte
    bytes[4 + 640 * 2 + 319 + 320] = 0xB1; // cell (319, 1)
    const KeyFile file = parseToolbarFile(bytes.data(), bytes.size(), "t.tvk");
    EXPECT_EQ(file.kind, KeyFileKind::Toolbar);
    EXPECT_EQ(file.rows, 2);
    EXPECT_EQ(file.pixels[321], 0xF81F);
    EXPECT_EQ(file.cells[cellIndex(319, 1)], 0xB1);
    EXPECT_EQ(file.cells[cellIndex(0, 2)], 0); // rows the file does not hold are None
}

TEST(ToolbarReader, RefusesWhatIsNotAToolbarAndSaysWhy)
{
    // The 121-row case has exactly the size its height asks for, so only the limit on the height
    // can refuse it. Heights 0 and -1 come with the size of a one-row file, and the message must
    // still name the height rather than the size.
    const struct
    {
        std::int32_t height;
        std::size_t size;
        const char *says;
    } cases[] = {
        {0, 0, "too short"},
        {1, 3, "too short"},
        {0, 964, "height field 0"},
        {-1, 964, "height field -1"},
        {121, toolbarFileSize(121), "height field 121"},
        {1, 963, "963 bytes, but a toolbar of 1 rows has 4 + 960 * 1 = 964 bytes"},
        {1, 965, "965 bytes"},
        {2, 964, "has 4 + 960 * 2 = 1924 bytes"},
        {120, toolbarFileSize(120) - 1, "115203 bytes"},
    };
    for (const auto &c : cases) {
        const auto bytes = toolbarBytes(c.height, c.size);
        try {
            // Parsing has to throw to pass. ADD_FAILURE records an accepted file without leaving
            // the loop, so the remaining cases still run.
            parseToolbarFile(bytes.data(), bytes.size(), "bad.tvk");
            ADD_FAILURE() << "accepted height " << c.height << ", size " << c.size;
        } catch (const FileFormatError &error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
            // rfind from position 0 matches only at the start, so the message must open with the
            // file name given to the parser.
            EXPECT_EQ(std::string(error.what()).rfind("bad.tvk: ", 0), 0u) << error.what();
        }
    }
}

TEST(KeyFileKind, IsToldBySizeAndHeightField)
{
    std::vector<std::uint8_t> map(MapCells, 0x31);
    map[0] = 1; // a map whose first bytes also read as a plausible height
    EXPECT_EQ(parseKeyFile(map.data(), map.size(), "m").kind, KeyFileKind::Map);
    EXPECT_EQ(parseKeyFile(map.data(), map.size(), "m").rows, MapHeight);
    // Forty rows take 38404 bytes, four more than a map's 38400. No height gives exactly 38400,
    // since 38396 is not a multiple of 960, so the two kinds cannot share a size.
    const auto toolbar = toolbarBytes(40, toolbarFileSize(40));
    EXPECT_EQ(parseKeyFile(toolbar.data(), toolbar.size(), "t").kind, KeyFileKind::Toolbar);
    for (const std::size_t size :
         {std::size_t(0), std::size_t(10), std::size_t(MapCells - 1), std::size_t(MapCells + 1)}) {
        const std::vector<std::uint8_t> other(size, 0);
        EXPECT_THROW(parseKeyFile(other.data(), other.size(), "x"), FileFormatError) << size;
    }
}

// Checks the promise of coverZones: disjoint rectangles, each of one value, covering exactly
// the cells other than 0x00.
void expectExactCover(const KeyMapCells &cells, int rows, const std::vector<Zone> &zones)
{
    // Counts how often each cell is covered, so a gap shows as 0 and an overlap as 2. A failed
    // ASSERT returns from this helper only; the calling test goes on.
    std::vector<int> covered(MapCells, 0);
    for (const auto &zone : zones) {
        ASSERT_NE(zone.cell, 0);
        ASSERT_GE(zone.rect.w, 1);
        ASSERT_GE(zone.rect.h, 1);
        for (int y = zone.rect.y; y < zone.rect.y + zone.rect.h; ++y) {
            for (int x = zone.rect.x; x < zone.rect.x + zone.rect.w; ++x) {
                // Has to come before the two lines below, which use x and y as an index.
                ASSERT_TRUE(x >= 0 && x < MapWidth && y >= 0 && y < rows);
                ASSERT_EQ(cells[std::size_t(cellIndex(x, y))], zone.cell) << x << "," << y;
                ++covered[std::size_t(cellIndex(x, y))];
            }
        }
    }
    for (int i = 0; i < MapCells; ++i) {
        // A painted cell at or below the given row count must stay uncovered, just like a 0x00
        // cell.
        const bool wanted = i < rows * MapWidth && cells[std::size_t(i)] != 0;
        ASSERT_EQ(covered[std::size_t(i)], wanted ? 1 : 0) << "cell " << i;
    }
}

TEST(CoverZones, CoversPaintedMapsExactly)
{
    // The fixed seed repeats the same maps on each run, so a failing round can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 30; ++round) {
        KeyMapCells cells {};
        const int strokes = 1 + int(random() % 40);
        for (int i = 0; i < strokes; ++i) {
            const int left = int(random() % 320), top = int(random() % 120);
            // The divisor is at least 1, as left is at most 319, and the stroke ends within the
            // map: left 319 leaves only width 1.
            const int width = 1 + int(random() % std::uint32_t(320 - left));
            const int height = 1 + int(random() % std::uint32_t(120 - top));
            paint(cells, left, top, std::min(width, 60), std::min(height, 30),
                  std::uint8_t(random() % 256));
        }
        // Every third round describes a toolbar of 1 to 120 rows, cutting through strokes that
        // reach below it.
        const int rows = round % 3 == 0 ? 1 + int(random() % 120) : MapHeight;
        const auto zones = coverZones(cells, rows);
        expectExactCover(cells, rows, zones);
        for (std::size_t i = 1; i < zones.size(); ++i) {
            const auto &a = zones[i - 1].rect, &b = zones[i].rect;
            // Reading order by top left corner, and strict, so two zones with the same corner fail
            // too.
            ASSERT_TRUE(a.y < b.y || (a.y == b.y && a.x < b.x));
        }
    }
}

TEST(CoverZones, KeepsAPaintedRectangleWholeAndSplitsAnOverlapIntoFew)
{
    KeyMapCells cells {};
    paint(cells, 140, 22, 14, 14, 0x31);
    EXPECT_EQ(coverZones(cells, MapHeight),
              (std::vector<Zone> {{CellRect {140, 22, 14, 14}, 0x31}}));

    // A locked stroke over the lower right corner: the same code, another cell value.
    paint(cells, 150, 30, 10, 10, 0xB1);
    // The locked stroke takes 4 x 6 cells from the first rectangle. The L that is left needs two
    // rectangles, and the stroke itself is the third.
    const auto zones = coverZones(cells, MapHeight);
    expectExactCover(cells, MapHeight, zones);
    EXPECT_EQ(zones.size(), 3u);

    // Cells below the rows a toolbar holds are not its zones.
    EXPECT_EQ(coverZones(cells, 22).size(), 0u);
}

TEST(FindPatches, JoinsThroughEdgesOnlyAndIgnoresTheLockFlag)
{
    // The first patch has 9 plain and 2 locked cells, 11 in all, within bounds of 5 x 3. Its
    // bounds hold cells that are not its own, so the cell count cannot be taken from them.
    KeyMapCells cells {};
    paint(cells, 0, 0, 3, 3, 0x05);
    paint(cells, 3, 0, 2, 1, 0x85); // touches the first patch along an edge: the same patch
    paint(cells, 3, 3, 1, 1, 0x05); // touches it only at a corner: a patch of its own
    paint(cells, 10, 10, 2, 2, 0x06);
    paint(cells, 50, 50, 1, 1, 0x80); // None with the lock flag binds no key
    const auto patches = findPatches(cells, MapHeight);
    ASSERT_EQ(patches.size(), 3u);
    EXPECT_EQ(patches[0].code, 5);
    EXPECT_EQ(patches[0].cells, 11);
    EXPECT_EQ(patches[0].lockedCells, 2);
    EXPECT_EQ(patches[0].bounds, (CellRect {0, 0, 5, 3}));
    EXPECT_EQ(patches[1].cells, 1);
    EXPECT_EQ(patches[1].firstX, 3);
    EXPECT_EQ(patches[1].firstY, 3);
    EXPECT_EQ(patches[2].code, 6);
}

TEST(KeyUsage, CountsCellsLocksAndBoundsByCode)
{
    // 0xB1 is 0x31 with the lock flag, so both strokes count for code 49: 6 + 1 cells. Its bounds
    // run from x 10 to 300 and y 4 to 100, both ends included, hence 291 x 97.
    KeyMapCells cells {};
    paint(cells, 10, 4, 3, 2, 0x31);
    paint(cells, 300, 100, 1, 1, 0xB1);
    paint(cells, 0, 119, 2, 1, 0x80);
    paint(cells, 5, 5, 1, 1, 0x75);
    const auto used = keyUsage(cells, MapHeight);
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0].code, 0); // only its locked cells count
    EXPECT_EQ(used[0].cells, 2);
    EXPECT_EQ(used[1].code, 49);
    EXPECT_EQ(used[1].cells, 7);
    EXPECT_EQ(used[1].lockedCells, 1);
    EXPECT_EQ(used[1].bounds, (CellRect {10, 4, 291, 97}));
    EXPECT_EQ(used[2].code, 117);
    // Leaves out the locked None cells of row 119, and code 0 with them. Code 49 loses its cell in
    // row 100 but stays through its other six.
    EXPECT_EQ(keyUsage(cells, 100).size(), 2u); // rows 100 on left out
}

TEST(DiffCells, GroupsByOldAndNewValue)
{
    KeyMapCells before {}, after {};
    paint(after, 0, 0, 2, 2, 0x31);
    paint(before, 100, 50, 1, 1, 0x05);
    paint(after, 100, 50, 1, 1, 0x85); // only the lock flag differs
    paint(after, 200, 60, 1, 1, 0x31);
    const auto changes = diffCells(before, after);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].before, 0x00);
    EXPECT_EQ(changes[0].after, 0x31);
    // The 2 x 2 block and the single cell at (200, 60) change from 0x00 to 0x31 alike, so they
    // form one group though they lie apart. Its bounds span both.
    EXPECT_EQ(changes[0].cells, 5);
    EXPECT_EQ(changes[0].bounds, (CellRect {0, 0, 201, 61}));
    EXPECT_EQ(changes[1].before, 0x05);
    EXPECT_EQ(changes[1].after, 0x85);
    EXPECT_TRUE(diffCells(before, before).empty());
}

TEST(KeyName, IsTheEntryWithoutPaddingOrComment)
{
    EXPECT_EQ(keyName(0), "None");
    EXPECT_EQ(keyName(1), "KBD_1");
    EXPECT_EQ(keyName(68), "KBD_rightbracket");
    EXPECT_EQ(keyName(100), "KBD_LAST");
    // Entries go on past KBD_LAST at 100, so that code is no upper limit for names.
    EXPECT_EQ(keyName(107), "KBD_NT");
    // A code without an entry still gets a text, with its number in decimal.
    EXPECT_EQ(keyName(117), "code 117");
}

} // namespace
