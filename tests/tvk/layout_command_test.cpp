// tvk layout run as a user runs it: the keyboard layouts kept in tests/data/layouts built into
// toolbars, maps, pictures and zone files that the other commands read back.
#include "tvk_process.h"

#include "image/bitmap.h"
#include "keymap/keymap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

using namespace tvktest;

namespace {

std::string layoutFile(const std::string &name)
{
    return std::string(TOVRIK_DATA_DIR) + "/layouts/" + name;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// "x y w h NAME" of the zone lines that paint (not the comments).
std::multiset<std::string> paintedZones(const std::string &zoneText)
{
    std::multiset<std::string> zones;
    for (const std::string &line : lines(zoneText)) {
        // A key left as None is written as a comment that still holds its rectangle, such as "#
        // 217 0 14 14 None 0", so it is dropped here along with the heading.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        // The numbers stay text because they are just compared, and the lock word is not read: "3
        // 0 14 14 KBD_esc 0  # row 1" becomes "3 0 14 14 KBD_esc".
        std::string x, y, w, h, name;
        fields >> x >> y >> w >> h >> name;
        zones.insert(x + ' ' + y + ' ' + w + ' ' + h + ' ' + name);
    }
    return zones;
}

// The same from what tvk zones prints: "x y w h code locked text".
std::multiset<std::string> listedZones(const std::string &zonesOutput)
{
    // Nothing is skipped here, unlike in paintedZones, so a stray line in the output would add an
    // entry of its own and make the two sets differ.
    std::multiset<std::string> zones;
    for (const std::string &line : lines(zonesOutput)) {
        std::istringstream fields(line);
        // x y w h KEY LOCK  # entry text
        std::string x, y, w, h, name;
        fields >> x >> y >> w >> h >> name;
        zones.insert(x + ' ' + y + ' ' + w + ' ' + h + ' ' + name);
    }
    return zones;
}

class TvkLayout : public TvkProcess
{ };

TEST_F(TvkLayout, The104KeyBoardBuildsAndEveryKeyComesBackAsItsZone)
{
    const Result built = run({"layout", layoutFile("ansi-104.json"), "-o", "board.tvk", "--picture",
                              "board.bmp", "--map", "board.map", "--zones", "board.zones"});
    ASSERT_EQ(built.status, 0) << built.err;
    // Five keys are named, since "Pause" "Break" are two legends of one key; 104 keys less these
    // five are the 99 bound zones counted below.
    EXPECT_EQ(built.err,
              "tvk: " + layoutFile("ansi-104.json")
                  + ": note: keys with no entry in the key list, left None: \"PrtSc\", "
                    "\"Pause\" \"Break\", \"Win\", \"Win\", \"Menu\"\n");
    const std::string toolbar = readFile(file("board.tvk"));
    // The file is a four-byte height, low byte first (0x5B is 91), then 640 bytes of 16-bit pixels
    // for each row, then 320 bytes of key cells for each row: 960 bytes a row in all.
    ASSERT_EQ(toolbar.size(), 4u + 960u * 91u);
    EXPECT_EQ(toolbar.substr(0, 4), std::string("\x5B\0\0\0", 4));
    const std::string map = readFile(file("board.map"));
    ASSERT_EQ(map.size(), std::size_t(keymap::MapCells));
    // The cells begin at 4 + 640 * 91 = 58244. A map file has 120 rows whatever the board's
    // height, so its first 320 * 91 = 29120 cells are compared and the rest have to be zero, which
    // is None.
    EXPECT_EQ(toolbar.substr(4 + 640 * 91), map.substr(0, 320 * 91));
    EXPECT_EQ(map.find_first_not_of('\0', 320 * 91), std::string::npos);

    image::TBitmap picture;
    picture.LoadFromFile(file("board.bmp"));
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 91);

    // Each of the 99 bound keys is one rectangle of the map, exactly where the zone file says.
    const std::string zoneText = readFile(file("board.zones"));
    const std::multiset<std::string> zones = paintedZones(zoneText);
    EXPECT_EQ(zones.size(), 99u);
    EXPECT_EQ(listedZones(run({"zones", "board.map"}).out), zones);
    EXPECT_NE(zoneText.find("3 0 14 14 KBD_esc 0  # row 1: \"Esc\"\n"), std::string::npos);
    EXPECT_NE(zoneText.find("# 217 0 14 14 None 0  # row 1: \"PrtSc\", no entry in the key list\n"),
              std::string::npos);

    // The zone file painted over an empty map is the map.
    ASSERT_EQ(run({"paint", "board.zones", "-o", "painted.map"}).status, 0);
    EXPECT_EQ(readFile(file("painted.map")), map);
    // And the picture with the map is the toolbar.
    ASSERT_EQ(run({"build", "board.bmp", "-m", "board.map", "-o", "rebuilt.tvk"}).status, 0);
    EXPECT_EQ(readFile(file("rebuilt.tvk")), toolbar);
}

TEST_F(TvkLayout, TheIsoEnterIsTwoZonesOfOneKey)
{
    ASSERT_EQ(run({"layout", layoutFile("iso-105.json"), "--map", "iso.map"}).status, 0);
    std::vector<std::string> enter;
    for (const std::string &line : lines(run({"zones", "iso.map"}).out)) {
        if (line.find(" KBD_enter ") != std::string::npos)
            enter.push_back(line.substr(0, line.find(" KBD_enter ")));
    }
    // The two rectangles share their right edge, 192 + 21 = 196 + 17 = 213, and the second starts
    // where the first ends, 35 + 14 = 49. Comparing vectors also fixes the order, upper part
    // first.
    EXPECT_EQ(enter, (std::vector<std::string> {"192 35 21 14", "196 49 17 14"}));
}

TEST_F(TvkLayout, NamedKeysLockedModifiersAndTheLayoutFromStandardInput)
{
    // In the raw string \n stays a JSON escape, which splits the first key into two legends. Of
    // the two keys labelled Shift, the first becomes the left one and the second the right.
    const std::string board
        = R"([["Quit\nKBD_EXIT", "KBD_kp5 locked", "Shift", {"w": 2}, "Shift"]])";
    // The option locks the two Shifts and leaves KBD_EXIT at 0, while KBD_kp5 is locked by its own
    // legend.
    const Result result = run({"layout", "-", "--zones", "-", "--lock-modifiers"}, board);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Five units: 64 pixels a unit.
    EXPECT_EQ(result.out,
              "# x y w h key locked, one line a rectangle; tvk paint reads it back\n"
              "0 0 64 64 KBD_EXIT 0  # row 1: \"Quit\" \"KBD_EXIT\"\n"
              "64 0 64 64 KBD_kp5 locked  # row 1: \"KBD_kp5 locked\"\n"
              "128 0 64 64 KBD_leftshift locked  # row 1: \"Shift\"\n"
              "192 0 128 64 KBD_rightshift locked  # row 1: \"Shift\"\n");
}

TEST_F(TvkLayout, LegendsAreCrispWithTheBitmapFontAndWithAnOutlineFont)
{
    // Every pixel is the background, a cap's fill or outline, or the legends' colour: no
    // shade between them, whatever the font.
    const std::string board = R"([{"backcolor": "#ffffff"}, [{"c": "#00ff00", "t": "#ff0000"},
        "Backspace", "Page Up", "&larr;", {"w": 2}, "Scroll Lock", {"w": 3}, "Enter"]])";
    // Pixel() has red in the low byte, so the legends' #ff0000 is 0x0000FF here. 0x009900 is the
    // cap's outline, 60 percent of the fill: 255 * 0.6 = 153 = 0x99.
    const std::set<std::uint32_t> colours = {0xFFFFFF, 0x00FF00, 0x009900, 0x0000FF};
    // The empty list is a run without --font. The outline font joins it where it is installed, so
    // a machine without that file runs a single round.
    std::vector<std::vector<std::string>> fonts = {{}};
    const std::string outline = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    if (fs::exists(outline))
        fonts.push_back({"--font", outline});
    for (const auto &font : fonts) {
        SCOPED_TRACE(font.empty() ? "misc-fixed" : font[1]);
        // The board is 1 + 1 + 1 + 2 + 3 = 8 units wide, so a height of 40 makes a unit 40 pixels
        // and fills the 320 columns.
        std::vector<std::string> args = {"layout", "-", "--picture", "keys.bmp", "--height", "40"};
        args.insert(args.end(), font.begin(), font.end());
        const Result result = run(args, board);
        ASSERT_EQ(result.status, 0) << result.err;
        image::TBitmap picture;
        picture.LoadFromFile(file("keys.bmp"));
        ASSERT_EQ(picture.Height(), 40);
        // Counted because a picture of bare caps would pass the colour check as well.
        int legendPixels = 0;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                ASSERT_TRUE(colours.count(picture.Pixel(x, y))) << x << "," << y;
                legendPixels += picture.Pixel(x, y) == 0x0000FF;
            }
        }
        EXPECT_GT(legendPixels, 100);
    }
}

TEST_F(TvkLayout, ARefusedLayoutWritesNothing)
{
    // Each case adds its options to a command that names out.tvk and out.map as outputs. Status 1
    // is a layout or font that cannot be used, 2 a wrong command line.
    struct Case
    {
        std::string layout;
        std::vector<std::string> options;
        int status;
        std::string message;
    };
    // The sizes follow from the layouts: 1 + 400 + 1 units are 402, too wide even at 1 pixel a
    // unit. A lone key one unit wide gets 320 pixels a unit, and 1e-20 of that rounds to no row.
    // Two moves of 1e308 add up past the largest double. In the last case --zones clashes with the
    // out.map that the loop itself passes to --map.
    const std::vector<Case> cases = {
        {R"([["A"], "B"])",
         {},
         1,
         "tvk: standard input: row 2 is a string, not an array of keys\n"},
        {R"([["A", {"x": 400}, "B"]])",
         {},
         1,
         "tvk: standard input: the layout is 402 x 1 units; at 1 pixel a unit it needs 402 x "
         "1, and the toolbar is 320 x 120\n"},
        {R"([[{"y": 1, "h": 1e-20}, "Q"]])",
         {},
         1,
         "tvk: standard input: the layout is 1 x 0 units; its height rounds to no pixel at 320 "
         "pixels a unit, so there is no toolbar to draw\n"},
        {R"([[{"y": 1e308}, {"y": 1e308}, "A"]])",
         {},
         1,
         "tvk: standard input: row 1, key \"A\": y moves the key beyond any size a layout can "
         "have\n"},
        {R"([["KBD_LAST"]])",
         {},
         1,
         "tvk: standard input: row 1, key \"KBD_LAST\": KBD_LAST is the key list's placeholder, "
         "not a key\n"},
        {"[]", {}, 1, "tvk: standard input: the layout has no keys\n"},
        {R"([["A"]])",
         {"--height", "0"},
         2,
         "tvk layout: --height is \"0\", not a whole number from 1 to 120\n"},
        {R"([["A"]])",
         {"--font", "missing.ttf"},
         1,
         "tvk: Cannot open font missing.ttf: there is no such file\n"},
        {R"([["A"]])",
         {"--font", "."},
         1,
         "tvk: Cannot open font .: it is a folder, not a font file\n"},
        {R"([["A"]])",
         {"--font", "out.txt"},
         1,
         "tvk: Cannot open font out.txt: it is not a font (FreeType reads TrueType, OpenType, "
         "Type 1, PCF and BDF fonts)\n"},
        {R"([["A"]])",
         {"--zones", "out.map"},
         2,
         "tvk layout: --map out.map and --zones out.map name the same file\n"},
    };
    // The file has to exist with some text in it, so that the font case fails on its content and
    // not as a missing file.
    writeFile(file("out.txt"), "not a font\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<std::string> args = {"layout", "-", "-o", "out.tvk", "--map", "out.map"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result result = run(args, c.layout);
        EXPECT_EQ(result.status, c.status);
        // Compared as a prefix, so more text may follow the message.
        EXPECT_EQ(result.err.substr(0, c.message.size()), c.message);
        EXPECT_FALSE(fs::exists(file("out.tvk")));
        EXPECT_FALSE(fs::exists(file("out.map")));
    }
    const Result none = run({"layout", "-"}, "[[\"A\"]]");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(lines(none.err)[0],
              "tvk layout: nothing to write: give -o, --picture, --map or --zones");
}

} // namespace

namespace {

// A key as the zone file of tvk layout names it: its rectangles and its legends (the comment
// after "row R: ").
struct ZonedKey
{
    std::vector<std::array<int, 4>> rects;
    // Starts at "# row ", so keys with the same legends in different rows keep different labels.
    std::string label;
};

// The keys of a zone file: a key's rectangles come one after another with one comment; those
// of a turned key lie each below the one before, those of an ISO Enter overlap, and two keys
// labelled alike stand side by side.
std::vector<ZonedKey> zonedKeys(const std::string &zoneText)
{
    std::vector<ZonedKey> keys;
    for (const std::string &line : lines(zoneText)) {
        // Keys left as None are commented out in the zone file but still have a cap in the
        // picture, so their "# " is taken off and the line is read too. The heading begins with "#
        // x" and fails at the first number.
        const bool comment = line.rfind("# ", 0) == 0;
        std::istringstream fields(comment ? line.substr(2) : line);
        std::array<int, 4> r {};
        if (!(fields >> r[0] >> r[1] >> r[2] >> r[3]))
            continue;
        const std::size_t row = line.find("# row ");
        if (row == std::string::npos)
            continue;
        const std::string label = line.substr(row);
        if (!keys.empty() && keys.back().label == label) {
            const std::array<int, 4> &last = keys.back().rects.back();
            // Edges that merely touch do not count. Keys at 0 0 14 14 and 14 0 14 14 with one
            // label therefore stay two, as 14 < 14 is false.
            const bool overlapping = r[0] < last[0] + last[2] && last[0] < r[0] + r[2]
                && r[1] < last[1] + last[3] && last[1] < r[1] + r[3];
            // A rectangle continues the key if it starts on the row where the last one ends and
            // shares a column with it: 196 49 17 14 follows 192 35 21 14, as 35 + 14 = 49.
            const bool below
                = r[1] == last[1] + last[3] && r[0] < last[0] + last[2] && last[0] < r[0] + r[2];
            if (overlapping || below) {
                keys.back().rects.push_back(r);
                continue;
            }
        }
        keys.push_back({{r}, label});
    }
    return keys;
}

std::uint32_t darkerOf(std::uint32_t colour)
{
    // Takes 60 percent of each channel, rounded to the nearest whole number: 255 gives (15300 +
    // 50) / 100 = 153 and 64 gives 38. It has to round as the drawing does, or outlines would be
    // taken for ink.
    std::uint32_t dark = 0;
    for (int shift = 0; shift < 24; shift += 8)
        dark |= ((((colour >> shift) & 0xFF) * 60 + 50) / 100) << shift;
    return dark;
}

TEST_F(TvkLayout, NoTwoKeysLabelledApartDrawTheSameLegendPixels)
{
    // Every layout kept in tests/data/layouts, with the height that gives each unit size.
    const std::map<std::string, double> unitsHigh
        = {{"ansi-104.json", 6.5}, {"iso-105.json", 6.5},       {"60-percent.json", 5},
           {"40-percent.json", 4}, {"ergo-rotated.json", 5.25}, {"game-10.json", 2}};
    std::size_t boards = 0;
    for (const auto &entry : fs::directory_iterator(std::string(TOVRIK_DATA_DIR) + "/layouts")) {
        if (entry.path().extension() != ".json")
            continue;
        const std::string board = entry.path().filename().string();
        ASSERT_TRUE(unitsHigh.count(board)) << board << ": add its height in units here";
        ++boards;
        for (const int unit : {10, 13, 14}) {
            SCOPED_TRACE(board + " at " + std::to_string(unit));
            // Rounded up, so that a half row does not cost the board its unit size: 6.5 * 13 =
            // 84.5 becomes 85, while 84 rows would hold less than 13 pixels a unit.
            const int rows = int(std::ceil(unitsHigh.at(board) * unit));
            const Result result
                = run({"layout", entry.path().string(), "--height", std::to_string(rows),
                       "--picture", "keys.bmp", "--zones", "keys.zones"});
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.err.find("cannot draw"), std::string::npos) << result.err;
            image::TBitmap picture;
            picture.LoadFromFile(file("keys.bmp"));
            const std::uint32_t background = picture.Pixel(0, 0);
            const std::vector<ZonedKey> keys = zonedKeys(readFile(file("keys.zones")));
            ASSERT_GT(keys.size(), 9u);
            // The legends' pixels of each key: what is neither its cap's fill, nor its outline,
            // nor the background between caps, as offsets from the corner of its rectangles.
            std::map<std::vector<std::pair<int, int>>, std::string> labelOfInk;
            int drawn = 0;
            for (const ZonedKey &key : keys) {
                std::map<std::uint32_t, int> colours;
                int left = 320, top = 120;
                for (const auto &r : key.rects) {
                    left = std::min(left, r[0]);
                    top = std::min(top, r[1]);
                    for (int y = r[1]; y < r[1] + r[3]; ++y)
                        for (int x = r[0]; x < r[0] + r[2]; ++x)
                            ++colours[picture.Pixel(x, y)];
                }
                // The fill: the commonest colour whose darker shade, the outline, is there too.
                std::uint32_t fill = background;
                // Black is its own darker shade, so black legends qualify as well, and the fill
                // has to win by its larger count. If no colour qualifies, the fill stays the
                // background colour.
                int most = 0;
                for (const auto &[colour, count] : colours) {
                    if (colour != background && colours.count(darkerOf(colour)) && count > most)
                        fill = colour, most = count;
                }
                // Offsets make the same legend equal wherever its key stands, and sorting takes
                // out the order in which the rectangles were read.
                std::vector<std::pair<int, int>> ink;
                for (const auto &r : key.rects)
                    for (int y = r[1]; y < r[1] + r[3]; ++y)
                        for (int x = r[0]; x < r[0] + r[2]; ++x) {
                            const std::uint32_t p = picture.Pixel(x, y);
                            if (p != fill && p != darkerOf(fill) && p != background)
                                ink.emplace_back(x - left, y - top);
                        }
                std::sort(ink.begin(), ink.end());
                // Keys without a legend would otherwise all share the empty ink and be reported as
                // drawn alike.
                if (ink.empty())
                    continue;
                ++drawn;
                // Cuts "# row R: " off, so that two keys with the same legends in different rows
                // count as one label here.
                const std::string label = key.label.substr(key.label.find(": ") + 2);
                // If the ink is known already, emplace keeps the first label and added is false,
                // so found->second names the earlier key. Equal ink is allowed for equal labels.
                // The map is new for each board and size.
                const auto [found, added] = labelOfInk.emplace(ink, label);
                EXPECT_TRUE(added || found->second == label)
                    << label << " is drawn as " << found->second;
            }
            EXPECT_GT(drawn, int(keys.size()) / 2);
        }
    }
    EXPECT_EQ(boards, unitsHigh.size());
}

} // namespace

namespace {

TEST_F(TvkLayout, RotatedKeysAreDrawnTurnedAndBoundOnTheirOwnPixels)
{
    // Two halves turned 12 degrees apart, in the editor's way of writing it, and a space bar
    // upright below them.
    const Result built = run({"layout", layoutFile("ergo-rotated.json"), "--picture", "ergo.bmp",
                              "--map", "ergo.map", "--zones", "ergo.zones"});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "");
    // Every key bound, a turned one as several zones; the zones painted are the map.
    const std::string zoneText = readFile(file("ergo.zones"));
    std::map<std::string, int> zonesOfKey;
    for (const std::string &line : lines(zoneText)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int x = 0, y = 0, w = 0, h = 0;
        std::string name;
        ASSERT_TRUE(fields >> x >> y >> w >> h >> name) << line;
        EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= 320) << line;
        ++zonesOfKey[line.substr(line.find("# row "))];
    }
    EXPECT_EQ(zonesOfKey.size(), 31u);
    // A square turned 12 degrees has no upright edge, so its rows of pixels start and end at
    // different columns and need several rectangles; the key in row 7 stays one.
    EXPECT_GT(zonesOfKey["# row 1: \"Q\""], 5);
    EXPECT_EQ(zonesOfKey["# row 7: (blank)"], 1);
    ASSERT_EQ(run({"paint", "ergo.zones", "-o", "painted.map"}).status, 0);
    EXPECT_EQ(readFile(file("painted.map")), readFile(file("ergo.map")));
    EXPECT_NE(zoneText.find("KBD_leftshift"), std::string::npos);
    EXPECT_NE(zoneText.find("KBD_rightshift"), std::string::npos);
    EXPECT_NE(zoneText.find("KBD_enter"), std::string::npos);
    EXPECT_NE(zoneText.find("KBD_space"), std::string::npos);

    // Keys turned by quarter turns are upright caps: tvk detect finds each and names it from
    // the map.
    const std::string quarter = R"([
        ["Esc", "Q", "W", "E"],
        ["Tab", "A", "S", "D"],
        [{"r": 90, "rx": 5, "ry": 0}, {"w": 2}, "Shift", {"w": 2}, "Enter"],
        [{"r": 180, "rx": 9, "ry": 2}, "Z", "X"],
        [{"r": 270, "rx": 9, "ry": 2}, {"w": 2}, "Space"]])";
    // With the turns applied the board is 10 units wide and 4 high, so 120 / 4 = 30 pixels a unit
    // decide over 320 / 10 = 32, and 300 columns leave a margin of 10 on either side. Shift turns
    // about (5, 0) into column 4, rows 0 and 1, hence x = 10 + 4 * 30 = 130 and 30 x 60 pixels.
    const Result layoutRun = run({"layout", "-", "--picture", "quarter.bmp", "--map", "quarter.map",
                                  "--zones", "quarter.zones"},
                                 quarter);
    ASSERT_EQ(layoutRun.status, 0) << layoutRun.err;
    std::multiset<std::string> bound;
    for (const std::string &line : lines(readFile(file("quarter.zones")))) {
        std::istringstream fields(line);
        int x = 0, y = 0, w = 0, h = 0;
        std::string name;
        // The zone covers whole units, while detect is expected to give one pixel less each way,
        // so 30 x 60 is compared as 29 x 59.
        if (line[0] != '#' && fields >> x >> y >> w >> h >> name)
            bound.insert(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w - 1)
                         + " " + std::to_string(h - 1) + " " + name);
    }
    EXPECT_EQ(bound.size(), 13u);
    EXPECT_EQ(bound.count("130 0 29 59 KBD_rightshift"), 1u); // turned: one unit wide, two high
    const Result detected = run({"detect", "quarter.bmp", "-m", "quarter.map"});
    ASSERT_EQ(detected.status, 0) << detected.err;
    std::multiset<std::string> named;
    for (const std::string &line : lines(detected.out))
        named.insert(line.substr(0, line.find(" #")));
    EXPECT_EQ(named, bound);
}

} // namespace
