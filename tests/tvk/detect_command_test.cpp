// tvk detect run as a user runs it: the zone file it writes, the keys it takes from a map, and
// the round trip through tvk paint.
#include "tvk_process.h"

#include "../detect/drawing.h"

#include "keymap/keymap.h"
#include "keymap/keytable.h"
#include "keymap/zonelist.h"

#include <sstream>

using namespace tvktest;
using detecttest::Drawing;
using keymap::KeyMapCells;

namespace {

// A toolbar of eight caps drawn three ways, one of them an ISO Enter, with their rectangles.
struct Toolbar
{
    image::TBitmap picture;
    std::vector<std::vector<detect::Box>> caps; // each cap's zones, in reading order
};

Toolbar drawToolbar()
{
    using namespace detecttest;
    Drawing d(320, 120, Dark);
    Toolbar t;
    // Bevelled keys along the top, outlined ones below, then the ISO Enter and a flat key.
    for (int i = 0; i < 3; ++i) {
        const detect::Box key {4 + 24 * i, 4, 20, 16};
        d.bevelled(key, Grey, White, Shadow, 2);
        d.glyph(key.x + 6, key.y + 5, GlyphA, Black, Grey);
        t.caps.push_back({key});
    }
    for (int i = 0; i < 3; ++i) {
        const detect::Box key {4 + 24 * i, 24, 20, 16};
        d.fill(key, Grey);
        d.outline(key, Black);
        d.glyph(key.x + 6, key.y + 5, GlyphZero, Black, Grey);
        t.caps.push_back({key});
    }
    d.fill({100, 4, 30, 17}, Black);
    d.fill({106, 21, 24, 18}, Black);
    d.fill({101, 5, 28, 15}, Grey);
    d.fill({107, 20, 22, 18}, Grey);
    t.caps.insert(t.caps.begin() + 3, {{100, 4, 30, 17}, {106, 21, 24, 18}});
    d.fill({200, 80, 40, 20}, Navy);
    d.glyph(210, 86, GlyphA, White, Navy);
    t.caps.push_back({{200, 80, 40, 20}});
    t.picture = d.picture;
    return t;
}

std::string mapBytes(const KeyMapCells &cells)
{
    return std::string(reinterpret_cast<const char *>(cells.data()), cells.size());
}

void paint(KeyMapCells &map, const detect::Box &box, std::uint8_t cell)
{
    keymap::paintZone(
        map, {box.x, box.y, box.w, box.h, keymap::keyCellCode(cell), keymap::keyCellLocked(cell)});
}

// Whether every cell of the boxes holds the same value in both maps.
bool sameCells(const KeyMapCells &a, const KeyMapCells &b, const std::vector<detect::Box> &boxes)
{
    for (const auto &box : boxes)
        for (int y = box.y; y < box.bottom(); ++y)
            for (int x = box.x; x < box.right(); ++x)
                if (a[std::size_t(keymap::cellIndex(x, y))]
                    != b[std::size_t(keymap::cellIndex(x, y))])
                    return false;
    return true;
}

class Detect : public TvkProcess
{
protected:
    void SetUp() override
    {
        TvkProcess::SetUp();
        toolbar = drawToolbar();
        toolbar.picture.SaveToFile(file("toolbar.bmp"));
    }
    Toolbar toolbar;
};

TEST_F(Detect, WritesEachCapsZonesInReadingOrderWithItsNumberAndSize)
{
    const Result result = run({"detect", "toolbar.bmp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out,
              "4 4 20 16 ? # cap 1, 20x16\n"
              "28 4 20 16 ? # cap 2, 20x16\n"
              "52 4 20 16 ? # cap 3, 20x16\n"
              "100 4 30 17 ? # cap 4, 30x35, part 1 of 2\n"
              "106 21 24 18 ? # cap 4, 30x35, part 2 of 2\n"
              "4 24 20 16 ? # cap 5, 20x16\n"
              "28 24 20 16 ? # cap 6, 20x16\n"
              "52 24 20 16 ? # cap 7, 20x16\n"
              "200 80 40 20 ? # cap 8, 40x20\n");
}

TEST_F(Detect, NamesTheCapsAMapBindsWhollyAndLeavesTheRestUnknown)
{
    KeyMapCells map {};
    paint(map, toolbar.caps[0][0], 49); // KBD_esc
    paint(map, toolbar.caps[1][0], 0xA5); // KBD_f1, locked
    paint(map, toolbar.caps[3][0], 52); // the whole ISO Enter: KBD_enter
    paint(map, toolbar.caps[3][1], 52);
    paint(map, {4, 24, 10, 16}, 1); // half of a cap
    paint(map, toolbar.caps[5][0], 2); // a cap of two keys
    paint(map, {28, 24, 1, 1}, 3);
    paint(map, toolbar.caps[6][0], 117); // a code without an entry
    paint(map, toolbar.caps[7][0], 0x80); // None, locked
    writeFile(file("half.map"), mapBytes(map));

    const Result result = run({"detect", "toolbar.bmp", "-m", "half.map"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::vector<std::string> keys;
    for (std::string line; std::getline(lines, line);)
        keys.push_back(line.substr(0, line.find(" #")));
    EXPECT_EQ(keys,
              (std::vector<std::string> {"4 4 20 16 KBD_esc", "28 4 20 16 KBD_f1 locked",
                                         "52 4 20 16 ?", "100 4 30 17 KBD_enter",
                                         "106 21 24 18 KBD_enter", "4 24 20 16 ?", "28 24 20 16 ?",
                                         "52 24 20 16 117", "200 80 40 20 ?"}));

    // The named zones paint the map's cells back over every cap it binds whole.
    const Result painted
        = shell("tvk detect toolbar.bmp -m half.map -o z && grep -v ' ? ' z > named"
                " && tvk paint named -o m2.map");
    ASSERT_EQ(painted.status, 0) << painted.err;
    const std::string m2 = readFile(file("m2.map"));
    ASSERT_EQ(m2.size(), map.size());
    KeyMapCells back {};
    std::copy(m2.begin(), m2.end(), back.begin());
    for (const std::size_t cap : {0, 1, 3, 6}) {
        SCOPED_TRACE(cap);
        EXPECT_TRUE(sameCells(map, back, toolbar.caps[cap]));
    }
}

TEST_F(Detect, ARoundTripThroughPaintGivesBackAMapThatBindsEveryCap)
{
    KeyMapCells map {};
    for (std::size_t cap = 0; cap < toolbar.caps.size(); ++cap)
        for (const auto &zone : toolbar.caps[cap])
            paint(map, zone, std::uint8_t(cap % 2 ? 10 + cap : 0x80 | (20 + cap)));
    writeFile(file("full.map"), mapBytes(map));
    const Result result = shell("tvk detect toolbar.bmp -m full.map -o z && tvk paint z -o m2.map"
                                " && tvk build toolbar.bmp -m m2.map -o t.tvk"
                                " && tvk detect - -m m2.map < toolbar.bmp > z2 && cmp z z2");
    ASSERT_EQ(result.status, 0) << result.err;
    // Where the map binds the caps, the painted map is the same; outside them it is None.
    EXPECT_EQ(readFile(file("m2.map")), mapBytes(map));
}

TEST_F(Detect, APictureWithoutCapsFailsAndWritesNothing)
{
    Drawing plain(320, 120, detecttest::White);
    plain.fill({10, 10, 300, 1}, detecttest::Black);
    plain.picture.SaveToFile(file("plain.bmp"));
    const Result result = run({"detect", "plain.bmp", "-o", "z"});
    EXPECT_EQ(result.status, 1);
    // The line is a region that could be a cap but for its height, and says so.
    EXPECT_EQ(result.err,
              "tvk: plain.bmp: 1 region that could be a cap left out: 1 smaller than"
              " --min 4 4\n"
              "tvk: plain.bmp: no key caps found\n");
    EXPECT_FALSE(fs::exists(file("z")));
}

TEST_F(Detect, ReadsOnlyTheToolbarAreaOfALargerPictureAndSaysSo)
{
    // The toolbar in the corner of a larger picture, more caps beyond the toolbar area and one
    // across its right edge: the zones are those of the toolbar area alone.
    Drawing large(900, 700, detecttest::Dark);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            large.picture.SetPixel(x, y, toolbar.picture.Pixel(x, y));
    for (int i = 0; i < 10; ++i)
        large.fill({340 + 50 * i, 200 + 40 * i, 30, 20}, detecttest::Grey);
    large.fill({300, 100, 60, 16}, detecttest::Grey);
    large.picture.SaveToFile(file("large.bmp"));
    Drawing area(320, 120, detecttest::Dark);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 320; ++x)
            area.picture.SetPixel(x, y, large.picture.Pixel(x, y));
    area.picture.SaveToFile(file("area.bmp"));

    const Result result = run({"detect", "large.bmp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, run({"detect", "area.bmp"}).out);
    EXPECT_NE(result.out.find("300 100 20 16 ? # cap 9, 20x16\n"), std::string::npos);
    EXPECT_EQ(result.err,
              "tvk: large.bmp: Bitmap Width <> 320!\n"
              "tvk: large.bmp: Bitmap Height > 120!\n"
              "tvk: large.bmp: only the toolbar area is searched for caps, the first"
              " 320 x 120 pixels of the picture's 900 x 700\n");
}

TEST_F(Detect, OptionsBoundTheCapsAndAreChecked)
{
    // The space bar is wider than half the toolbar, and no larger than it: found unless --max
    // leaves it out, which standard error tells.
    Drawing wide(320, 120, detecttest::White);
    wide.fill({20, 90, 200, 20}, detecttest::Grey);
    wide.fill({20, 10, 20, 16}, detecttest::Grey);
    wide.picture.SaveToFile(file("wide.bmp"));
    const Result both = run({"detect", "wide.bmp"});
    EXPECT_EQ(both.out, "20 10 20 16 ? # cap 1, 20x16\n20 90 200 20 ? # cap 2, 200x20\n");
    EXPECT_EQ(both.err, "");
    EXPECT_EQ(run({"detect", "wide.bmp", "--max", "200", "20"}).out, both.out);
    const Result narrow = run({"detect", "wide.bmp", "--max", "100", "20"});
    EXPECT_EQ(narrow.out, "20 10 20 16 ? # cap 1, 20x16\n");
    EXPECT_EQ(narrow.err,
              "tvk: wide.bmp: 1 region that could be a cap left out: 1 larger than"
              " --max 100 20 or half the toolbar area\n");
    EXPECT_EQ(run({"detect", "wide.bmp", "--min", "21", "4"}).out,
              "20 90 200 20 ? # cap 1, 200x20\n");
    const Result none = run({"detect", "wide.bmp", "--min", "21", "21"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "tvk: wide.bmp: 2 regions that could be caps left out: 2 smaller than"
              " --min 21 21\n"
              "tvk: wide.bmp: no key caps found\n");
    // A tolerance joins the cap to the background when it reaches across their difference.
    EXPECT_EQ(run({"detect", "wide.bmp", "--tolerance", "62"}).status, 0);
    EXPECT_EQ(run({"detect", "wide.bmp", "--tolerance", "63"}).status, 1);

    for (const std::vector<std::string> &args : {std::vector<std::string> {"--min", "4"},
                                                 {"--min", "0", "4"},
                                                 {"--max", "4", "x"},
                                                 {"--min", "4x4", "4"},
                                                 {"--tolerance", "256"},
                                                 {"--tolerance", "-1"},
                                                 {"--min", "20", "20", "--max", "10", "30"}}) {
        std::vector<std::string> line {"detect", "wide.bmp"};
        line.insert(line.end(), args.begin(), args.end());
        const Result result = run(line);
        EXPECT_EQ(result.status, 2) << args[0] << " " << args[1];
        EXPECT_NE(result.err.find("usage: tvk detect"), std::string::npos);
    }
}

} // namespace
