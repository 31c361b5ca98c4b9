// tvk paint, at and convert, and PNG pictures in build and preview, run as a user runs them.
#include "tests/support/pngbytes.h"
#include "tvk_process.h"

#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "keymap/keytable.h"
#include "keymap/toolbarreader.h"
#include "keymap/zonelist.h"

#include <random>

using namespace tvktest;
using keymap::KeyMapCells;

namespace {

// Cells go out one byte each in memory order, row after row, which is the layout of a map file.
std::string mapBytes(const KeyMapCells &cells)
{
    return std::string(reinterpret_cast<const char *>(cells.data()), cells.size());
}

// Sets whole cell bytes, the lock bit 0x80 included: 0x31 is KBD_esc, code 49, and 0xB1 the same
// key locked. It does not go through paintZone, which keeps expected maps independent of it, and
// it does not clip, so the rectangle has to lie inside the 320 x 120 cells.
void fill(KeyMapCells &cells, int left, int top, int width, int height, std::uint8_t value)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            cells[std::size_t(keymap::cellIndex(x, y))] = value;
}

// The maps the command tests make, the extremes of the cell values, and random ones: the
// round trip has to hold for every one of them.
std::vector<std::pair<std::string, KeyMapCells>> sampleMaps()
{
    std::vector<std::pair<std::string, KeyMapCells>> maps;
    KeyMapCells map {};
    maps.emplace_back("all None", map);

    fill(map, 0, 0, 320, 120, 0x31);
    fill(map, 5, 1, 30, 10, 0xF0);
    maps.emplace_back("a painted map", map);

    map = {};
    // A locked None is 0x80 and not zero, so zones has to list it, or the map painted back would
    // lose its lock bits.
    fill(map, 0, 0, 320, 120, 0x80);
    maps.emplace_back("None locked everywhere", map);

    map = {};
    // The cast wraps after 255. As a row is 320 cells, 64 more than 256, a cell differs from the
    // one beside it and from the one below, so no zone can be larger than a single cell.
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = std::uint8_t(i);
    maps.emplace_back("every cell value, cell after cell", map);

    map = {};
    // 0x75 is code 117, which the key table does not have. Such a code can stand in a map but has
    // no name, so it has to pass from zones to paint as a number.
    fill(map, 0, 0, 320, 120, 0x75);
    fill(map, 300, 100, 20, 20, 0xFF);
    fill(map, 10, 10, 10, 10, 0x64);
    maps.emplace_back("codes without an entry and the placeholder", map);

    // The fixed seed gives the same maps on each run, so a failure can be repeated.
    std::mt19937 random(2026);
    for (int round = 0; round < 2; ++round) {
        map = {};
        for (auto &cell : map)
            cell = std::uint8_t(random());
        maps.emplace_back("random cells " + std::to_string(round), map);
        map = {};
        for (int i = 0; i < 40; ++i) {
            // x runs from -10 to 329 and y from -10 to 129, so rectangles can hang over all four
            // edges and paintZone has to cut them. A width or height of 0 can occur too. The
            // braces evaluate their entries from left to right, which keeps the sequence of random
            // numbers the same.
            keymap::paintZone(map,
                              {int(random() % 340) - 10, int(random() % 140) - 10,
                               int(random() % 100), int(random() % 50), int(random() % 128),
                               random() % 3 == 0});
        }
        maps.emplace_back("random rectangles " + std::to_string(round), map);
    }
    return maps;
}

class Paint : public TvkProcess
{ };

} // namespace

TEST_F(Paint, ZonesOfAMapPaintItBackByteForByteInTextAndJson)
{
    for (const auto &[name, map] : sampleMaps()) {
        SCOPED_TRACE(name);
        writeFile(file("m.map"), mapBytes(map));
        // The output of zones goes straight into paint without a base map, so cells that zones
        // leaves out come back as None.
        const Result text = shell("tvk zones m.map | tvk paint - -o text.map");
        EXPECT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(readFile(file("text.map")), mapBytes(map));
        const Result json = shell("tvk zones --json m.map | tvk paint - -o json.map");
        EXPECT_EQ(json.status, 0) << json.err;
        EXPECT_EQ(readFile(file("json.map")), mapBytes(map));
        // Codes without an entry come back, with a warning.
        EXPECT_EQ(text.err.find("has no entry") != std::string::npos,
                  std::any_of(map.begin(), map.end(), [](std::uint8_t cell) {
                      // keyCellCode takes the lock bit off, so a locked cell is judged by its
                      // code. Both sides have to agree: a warning for a map with such a code, and
                      // none for a map without.
                      return !keymap::hasKeyEntry(keymap::keyCellCode(cell));
                  }));
    }
}

TEST_F(Paint, PaintsFilesInOrderOverTheBaseAsRenderDoes)
{
    // 38400 is 320 * 120. The ten cells set at the start are covered by the KBD_space zone, so
    // none of their values, lock bit included, may show through.
    std::string baseMap(38400, '\0');
    baseMap.replace(0, 10, "\x85\x01\x02\x03\x04\x05\x06\x07\x08\x09");
    writeFile(file("base.map"), baseMap);
    // The KBD_esc zone starts at -9 and is 14 wide, so columns 0 to 4 remain of it. The KBD_CCI
    // zone ends exactly at 320 and 120.
    writeFile(file("first.zones"),
              "# keys\n"
              "0 0 320 120 KBD_space\n"
              "-9 0 14 14 KBD_esc locked\n"
              "306 106 14 14 KBD_CCI\n");
    // Code 0 is None and clears cells 2 to 4 of the first row, which KBD_esc has just filled, so
    // the files must be painted in the order given. The other zone starts at 310, 110 and loses
    // what lies beyond column 319 and row 119.
    writeFile(file("second.zones"),
              "[{\"x\": 2, \"y\": 0, \"w\": 3, \"h\": 1, \"code\": 0},\n"
              " {\"x\": 310, \"y\": 110, \"w\": 14, \"h\": 14, \"code\": "
              "112, \"locked\": true}]\n");
    const Result result
        = run({"paint", "first.zones", "second.zones", "-m", "base.map", "-o", "out.map"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    KeyMapCells expected {};
    const std::string base = readFile(file("base.map"));
    std::copy(base.begin(), base.end(), expected.begin());
    keymap::renderRect(expected, 53, false, 0, 0, 320, 120, 0, 0);
    keymap::renderRect(expected, 49, true, -9, 0, 14, 14, 0, 0);
    keymap::renderRect(expected, 101, false, 306, 106, 14, 14, 0, 0);
    keymap::renderRect(expected, 0, false, 2, 0, 3, 1, 0, 0);
    keymap::renderRect(expected, 112, true, 310, 110, 14, 14, 0, 0);
    EXPECT_EQ(readFile(file("out.map")), mapBytes(expected));
    EXPECT_EQ(expected[0], 0xB1); // KBD_esc locked over the base's 0x85
    EXPECT_EQ(expected[2], 0x00); // erased by None

    // Without a base every cell starts as None.
    writeFile(file("one.zones"), "1 1 2 2 KBD_1\n");
    ASSERT_EQ(run({"paint", "one.zones", "-o", "one.map"}).status, 0);
    KeyMapCells one {};
    fill(one, 1, 1, 2, 2, 1);
    EXPECT_EQ(readFile(file("one.map")), mapBytes(one));
}

TEST_F(Paint, ABadLineFailsTheWholeCommandAndWritesNothing)
{
    // The word stands for an earlier output. It must outlast each failure below, which it would
    // not if the command opened its output before all input had been read.
    writeFile(file("out.map"), "old");
    writeFile(file("good.zones"), "0 0 10 10 KBD_esc\n");
    const struct
    {
        const char *name;
        std::string content;
        std::string message;
    } cases[] = {
        {"unknown key", "0 0 1 1 KBD_esc\n\n1 1 1 1 KBD_ecs\n",
         "tvk: bad.zones:3: unknown key name \"KBD_ecs\"\n"},
        {"code", "0 0 1 1 200\n", "tvk: bad.zones:1: code 200 is outside 0-127\n"},
        {"number", "0 0 4294967296 1 1\n",
         "tvk: bad.zones:1: w: \"4294967296\" is not a signed 32-bit integer\n"},
        {"text", "0 0 1 1 49 0 KBD_tab          50\n",
         "tvk: bad.zones:1: \"KBD_tab          50\" is not the text of code 49, \"KBD_esc          "
         "49\"\n"},
        {"JSON", "[\n{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1}\n{}]",
         "tvk: bad.zones:3:1: bad JSON: expected ',' or ']', not '{'\n"},
        {"key still to name", "0 0 1 1 KBD_esc\n1 1 2 2 ?   # cap 2\n",
         "tvk: bad.zones:2: this zone has no key yet; put a key name in place of ?\n"},
        {"JSON number", "[{\"x\": 1e999}]",
         "tvk: bad.zones:1: \"x\": 1e999 is not a signed 32-bit integer\n"},
        {"JSON member twice",
         "[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, \"code\": 2}]",
         "tvk: bad.zones:1: \"code\" given twice\n"},
        {"raw bytes", std::string("0 0 1 1 KBD_\x1B]2;x\x07") + '\0' + std::string(100000, 'a'),
         "tvk: bad.zones:1: unknown key name "
         "\"KBD_\\x1B]2;x\\x07\\x00aaaaaaaaaaaaaaaaa...\"\n"},
        {"UTF-32", std::string("\xFF\xFE\0\0", 4),
         "tvk: bad.zones:1: the file is in UTF-32; save it as UTF-8 or UTF-16\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file("bad.zones"), c.content);
        const Result result = run({"paint", "good.zones", "bad.zones", "-o", "out.map"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(readFile(file("out.map")), "old");
    }
    const Result missing = run({"paint", "good.zones", "none.zones", "-o", "out.map"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tvk: none.zones: cannot open: No such file or directory\n");
    EXPECT_EQ(readFile(file("out.map")), "old");
}

TEST_F(Paint, ReadsZoneFilesInUtf16AsPowerShellWritesThem)
{
    const std::string text = "# caf\xC3\xA9\r\n0 0 40 10 KBD_esc locked\r\n5 6 7 8 113 0 ?\r\n";
    writeFile(file("utf8.zones"), text);
    // The byte order marks tell the two UTF-16 forms apart: FF FE for low byte first, FE FF for
    // high byte first.
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    // Here the accented letter is the single byte E9, its code point, so each char widens to one
    // UTF-16 unit with a zero byte: E9 00 or 00 E9. The UTF-8 bytes C3 A9 would turn into two
    // characters.
    for (const char c :
         std::string("# caf\xE9\r\n0 0 40 10 KBD_esc locked\r\n5 6 7 8 113 0 ?\r\n")) {
        little += {c, '\0'};
        big += {'\0', c};
    }
    writeFile(file("little.zones"), little);
    writeFile(file("big.zones"), big);
    ASSERT_EQ(run({"paint", "utf8.zones", "-o", "utf8.map"}).status, 0);
    for (const char *name : {"little.zones", "big.zones"}) {
        SCOPED_TRACE(name);
        const Result result = run({"paint", name, "-o", "out.map"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err,
                  "tvk: " + std::string(name)
                      + ":3: warning: code 113 has no entry in the key table; the "
                        "editor never paints it\n");
        EXPECT_EQ(readFile(file("out.map")), readFile(file("utf8.map")));
    }
}

TEST_F(Paint, AZoneFileBeyondTheLimitIsRefusedWithItsNameAndTheLimit)
{
    writeFile(file("out.map"), "old");
    writeFile(file("big.zones"), "");
    fs::resize_file(file("big.zones"), (std::uintmax_t(64) << 20) + 1);
    const Result named = run({"paint", "big.zones", "-o", "out.map"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(
        named.err,
        "tvk: big.zones: too large for a zone file (67,108,865 bytes; the limit is 64 MiB)\n");
    // A pipe has no size to ask for beforehand, so the limit has to be found while reading, and
    // the message gives no byte count.
    const Result piped = shell("head -c 67108865 big.zones | tvk paint - -o out.map");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "tvk: standard input: too large for a zone file (the limit is 64 MiB)\n");
    EXPECT_EQ(readFile(file("out.map")), "old");
    // A file of exactly the limit is read.
    fs::resize_file(file("big.zones"), std::uintmax_t(64) << 20);
    // The in flag keeps the file from being cut to zero length, so the text lands at the start of
    // the 64 MiB. Its # turns the zero bytes behind it into a comment.
    std::ofstream(file("big.zones"), std::ios::binary | std::ios::in) << "0 0 1 1 KBD_1 #";
    EXPECT_EQ(run({"paint", "big.zones", "-o", "out.map"}).status, 0);
}

TEST_F(Paint, NumericZonesPaintOverTheBaseOnlyWhereTheyPaint)
{
    std::mt19937 random(77);
    KeyMapCells base;
    for (auto &cell : base)
        cell = std::uint8_t(random());
    writeFile(file("base.map"), mapBytes(base));
    // Zones across the area's edges, outside it, without extent, and of codes without an
    // entry, in the numeric form and with a name now and then.
    KeyMapCells expected = base;
    std::string first, second;
    for (int i = 0; i < 400; ++i) {
        // x runs from -40 to 359, y from -30 to 149, and width and height from -5 up, so zones can
        // lie wholly outside or have no extent; those have to leave the base as it is.
        const keymap::PaintZone zone {int(random() % 400) - 40, int(random() % 180) - 30,
                                      int(random() % 80) - 5,   int(random() % 40) - 5,
                                      int(random() % 128),      random() % 2 == 0};
        keymap::paintZone(expected, zone);
        // The first 250 zones go into one file and the other 150 into the next. Where they overlap
        // the later one has to win, so the files must be painted in order.
        std::string &text = i < 250 ? first : second;
        const std::string key = i % 7 == 0 && keymap::hasKeyEntry(zone.code)
            ? std::string(keymap::keyName(zone.code))
            : std::to_string(zone.code);
        // A tab is mixed with the spaces, and an unlocked zone is written with 0 or with nothing,
        // which mean the same.
        text += std::to_string(zone.x) + " " + std::to_string(zone.y) + "\t"
            + std::to_string(zone.w) + " " + std::to_string(zone.h) + " " + key
            + (zone.locked      ? " 1"
                   : i % 3 == 0 ? " 0"
                                : "")
            + (i % 5 == 0 ? "  # cap\n" : "\n");
    }
    writeFile(file("first.zones"), first);
    writeFile(file("second.zones"), second);
    const Result result
        = run({"paint", "first.zones", "second.zones", "-m", "base.map", "-o", "out.map"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(file("out.map")), mapBytes(expected));
}

TEST_F(Paint, WarningsWaitForEveryFileAndTheBase)
{
    writeFile(file("out.map"), "old");
    // Codes 117 and 120 are in range but have no entry, so they warn; 130 is over 127 and is an
    // error. When a later input fails, the error stands alone on standard error, so warnings have
    // to be held until all files and the base are read.
    writeFile(file("warned.zones"), "0 0 2 1 117\n1 1 1 1 120 1\n");
    writeFile(file("bad.zones"), "0 0 1 1 1\n0 0 1 1 130\n");
    const Result badZones = run({"paint", "warned.zones", "bad.zones", "-o", "out.map"});
    EXPECT_EQ(badZones.status, 1);
    EXPECT_EQ(badZones.err, "tvk: bad.zones:2: code 130 is outside 0-127\n");
    writeFile(file("short.map"), std::string(100, '\0'));
    const Result badBase = run({"paint", "warned.zones", "-m", "short.map", "-o", "out.map"});
    EXPECT_EQ(badBase.status, 1);
    EXPECT_EQ(badBase.err, "tvk: short.map is not a key map (100 bytes; a key map has 38,400)\n");
    EXPECT_EQ(readFile(file("out.map")), "old");

    // The same file given twice is read twice, and its warnings come twice as well.
    const Result good = run({"paint", "warned.zones", "warned.zones", "-o", "out.map"});
    EXPECT_EQ(good.status, 0);
    const std::string warnings
        = "tvk: warned.zones:1: warning: code 117 has no entry in the key table; the editor "
          "never paints it\n"
          "tvk: warned.zones:2: warning: code 120 has no entry in the key table; the editor "
          "never paints it\n";
    EXPECT_EQ(good.err, warnings + warnings);
}

TEST_F(Paint, ReadsStandardInputAndWarnsOfCodesWithoutAnEntry)
{
    // The second zone replaces the second cell of the first one, so cell 0 is 117 = 0x75 and cell
    // 1 is code 1 with the lock bit, 0x81. One warning comes, as KBD_1 has an entry.
    const Result result = run({"paint", "-", "-o", "out.map"}, "0 0 2 1 117\n1 0 1 1 KBD_1 1\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "tvk: standard input:1: warning: code 117 has no entry in the key "
              "table; the editor never paints it\n");
    const std::string map = readFile(file("out.map"));
    ASSERT_EQ(map.size(), 38400u);
    EXPECT_EQ(std::uint8_t(map[0]), 0x75);
    EXPECT_EQ(std::uint8_t(map[1]), 0x81);

    const Result bad = run({"paint", "-", "-o", "out.map"}, "0 0 1 1 KBD_nope\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "tvk: standard input:1: unknown key name \"KBD_nope\"\n");
}

TEST_F(Paint, AWrongCommandLineIsAUsageError)
{
    // z exists, so no case fails for want of it. m.map and p.png are not written here: status 2
    // instead of 1 shows that the command line is judged before a file is opened.
    writeFile(file("z"), "");
    for (const auto &args : std::vector<std::vector<std::string>> {
             {"paint", "-o", "out.map"},
             {"paint", "z"},
             {"paint", "-", "-", "-o", "out.map"},
             {"paint", "z", "-o", "out.map", "--json"},
             {"at", "m.map", "1"},
             {"at", "m.map", "1", "x"},
             {"at", "m.map", "1.5", "2"},
             {"convert", "p.png"},
             {"convert", "-o", "out.bmp"},
         }) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const Result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("usage: tvk " + args[0]), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(file("out.map")));
}

TEST_F(Paint, AtPrintsTheEditorsHoverReadout)
{
    KeyMapCells map {};
    // 0x80 is None with the lock bit, 0x6B code 107, 0xF0 code 112 locked, and 0x75 and 0xF5 are
    // code 117 without and with the lock. (0, 119) and (319, 119) are the bottom corners of the
    // map.
    map[std::size_t(keymap::cellIndex(17, 3))] = 0x80;
    map[std::size_t(keymap::cellIndex(200, 45))] = 0x31;
    map[std::size_t(keymap::cellIndex(201, 45))] = 0xB1;
    map[std::size_t(keymap::cellIndex(0, 119))] = 0x6B;
    map[std::size_t(keymap::cellIndex(319, 119))] = 0xF0;
    map[std::size_t(keymap::cellIndex(5, 7))] = 0x75;
    map[std::size_t(keymap::cellIndex(6, 7))] = 0xF5;
    writeFile(file("m.map"), mapBytes(map));
    // A toolbar of 20 rows: the cells below it are not in the file.
    std::string toolbar(4 + 960 * 20, '\0');
    toolbar[0] = 20;
    // Skips the header, the pixels of 20 rows and 19 rows of cells to reach cell 2 of the last
    // row; 0x85 is code 5 with the lock bit.
    toolbar[4 + 640 * 20 + 320 * 19 + 2] = char(0x85);
    writeFile(file("t.tvk"), toolbar);

    // The coordinates are text because the range check has to hold for numbers of any length:
    // 4294967296 is 2^32 and would be column 0 if cut to 32 bits. Messages repeat the number as
    // typed. A cell with code 117 fails, locked or not, as there is no entry whose text could be
    // shown.
    const struct
    {
        const char *file;
        const char *x;
        const char *y;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"m.map", "16", "3", 0, "16:3 None\n", ""},
        {"m.map", "17", "3", 0, "17:3 None Locked\n", ""},
        {"m.map", "200", "45", 0, "200:45 KBD_esc          49\n", ""},
        {"m.map", "201", "45", 0, "201:45 KBD_esc          49 Locked\n", ""},
        {"m.map", "0", "119", 0, "0:119 KBD_NT //next toolbar\n", ""},
        {"m.map", "319", "119", 0, "319:119 KBD_MMC //middle mouse click Locked\n", ""},
        {"m.map", "5", "7", 1, "", "tvk: List index out of bounds (117)\n"},
        {"m.map", "6", "7", 1, "", "tvk: List index out of bounds (117)\n"},
        {"m.map", "320", "0", 1, "",
         "tvk: m.map: 320:0 lies outside the key map's 320 x 120 cells\n"},
        {"m.map", "-1", "0", 1, "",
         "tvk: m.map: -1:0 lies outside the key map's 320 x 120 cells\n"},
        {"m.map", "0", "120", 1, "",
         "tvk: m.map: 0:120 lies outside the key map's 320 x 120 cells\n"},
        {"m.map", "4294967296", "0", 1, "",
         "tvk: m.map: 4294967296:0 lies outside the key map's 320 x 120 cells\n"},
        {"m.map", "0", "-99999999999999999999", 1, "",
         "tvk: m.map: 0:-99999999999999999999 lies outside the key map's 320 x 120 cells\n"},
        {"t.tvk", "2", "19", 0, "2:19 KBD_5            5 Locked\n", ""},
        {"t.tvk", "2", "20", 1, "", "tvk: t.tvk: 2:20 lies outside the toolbar's 320 x 20 cells\n"},
        {"missing.map", "0", "0", 1, "",
         "tvk: missing.map: cannot open: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.x + " " + c.y);
        // A negative number would read as an option without "--" first.
        const Result result = c.x[0] == '-' || c.y[0] == '-' ? run({"at", "--", c.file, c.x, c.y})
                                                             : run({"at", c.file, c.x, c.y});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

namespace {

using pngtest::Picture;

// A 320 x 120 picture whose every pixel differs, as a 24-bit BMP and as PNGs of several kinds
// holding the same colours.
struct SamePixels
{
    image::TBitmap bitmap;
    // The order matters to callers that pick by index: entry 0 is the plain RGB picture and entry
    // 1 the one with alpha.
    std::vector<std::pair<std::string, Picture>> pngs;
};

SamePixels samePixels(int width, int height)
{
    SamePixels same {image::TBitmap(width, height, 24), {}};
    Picture rgb;
    rgb.width = width;
    rgb.height = height;
    rgb.colorType = pngtest::Rgb;
    Picture rgba = rgb, wide = rgb, grey = rgb;
    rgba.colorType = pngtest::Rgba;
    wide.depth = 16;
    grey.colorType = pngtest::Grey;
    image::TBitmap grey24(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t r = std::uint8_t(x * 3 + y), g = std::uint8_t(x + y * 5),
                               b = std::uint8_t(x ^ y);
            // The bitmap takes red in the low byte and blue in the third; the PNG samples go in as
            // red, green, blue.
            same.bitmap.SetPixel(x, y, r | (g << 8) | (b << 16));
            for (const std::uint8_t c : {r, g, b}) {
                rgb.samples.push_back(c);
                rgba.samples.push_back(c);
                // The low byte is dropped: the top one has to be the colour.
                wide.samples.push_back(std::uint16_t(c * 256 + (x * 37 + y) % 256));
            }
            // Fully opaque, so that the alpha channel brings no message that the BMP would not
            // give.
            rgba.samples.push_back(255);
        }
    }
    // Copied after the loop, when rgb has its samples; rgba and wide were copied empty and filled
    // along with it.
    Picture interlaced = rgb;
    interlaced.interlaced = true;
    same.pngs = {{"rgb", rgb}, {"rgba", rgba}, {"rgb16", wide}, {"interlaced", interlaced}};
    return same;
}

} // namespace

TEST_F(Paint, APngAndTheBmpOfItsPixelsGiveTheSameToolbarFile)
{
    KeyMapCells map {};
    fill(map, 10, 10, 50, 20, 0x31);
    fill(map, 0, 100, 320, 20, 0xF0);
    writeFile(file("keys.map"), mapBytes(map));

    // The first size fits the toolbar without a word. The second is narrower than 320 and higher
    // than 120, so it also compares the messages and how a picture of the wrong size is fitted.
    for (const auto &[width, height] : {std::pair {320, 120}, std::pair {300, 130}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const SamePixels same = samePixels(width, height);
        same.bitmap.SaveToFile(file("picture.bmp"));
        const Result fromBmp = run({"build", "picture.bmp", "-m", "keys.map", "-o", "bmp.tvk"});
        ASSERT_EQ(fromBmp.status, 0) << fromBmp.err;
        ASSERT_EQ(run({"preview", "picture.bmp", "-m", "keys.map", "-o", "bmp.png"}).status, 0);
        for (const auto &[name, png] : same.pngs) {
            SCOPED_TRACE(name);
            const auto bytes = pngtest::encode(png, 2);
            // Named .bmp: the content tells a picture's kind, not the name.
            writeFile(file("picture-png.bmp"), std::string(bytes.begin(), bytes.end()));
            const Result fromPng
                = run({"build", "picture-png.bmp", "-m", "keys.map", "-o", "png.tvk"});
            EXPECT_EQ(fromPng.status, 0);
            // The same warnings about the size, each naming its file.
            std::string warnings = fromBmp.err;
            // The new name does not contain the old one, as "-png" parts it, so the search comes
            // to an end; 11 is the length of "picture.bmp".
            for (std::size_t at; (at = warnings.find("picture.bmp")) != std::string::npos;)
                warnings.replace(at, 11, "picture-png.bmp");
            EXPECT_EQ(fromPng.err, warnings);
            EXPECT_EQ(readFile(file("png.tvk")), readFile(file("bmp.tvk")));
            ASSERT_EQ(run({"preview", "picture-png.bmp", "-m", "keys.map", "-o", "png.png"}).status,
                      0);
            EXPECT_EQ(readFile(file("png.png")), readFile(file("bmp.png")));
        }
    }

    // The BMP Suite's pictures and their reference PNGs.
    for (const char *name : {"pal1", "pal1bg", "pal4", "pal8", "pal8w124", "pal8w125", "pal8w126",
                             "rgb16-565", "rgb16", "rgb24"}) {
        SCOPED_TRACE(name);
        const std::string dir = TOVRIK_DATA_DIR "/bmpsuite/";
        ASSERT_EQ(run({"build", dir + "g/" + name + ".bmp", "-o", "bmp.tvk"}).status, 0);
        ASSERT_EQ(run({"build", dir + "html/" + name + ".png", "-o", "png.tvk"}).status, 0);
        EXPECT_EQ(readFile(file("png.tvk")), readFile(file("bmp.tvk")));
    }
}

TEST_F(Paint, BuildSaysOnceThatAPictureIsNotOpaque)
{
    Picture rgba;
    rgba.width = 320;
    rgba.height = 2;
    rgba.colorType = pngtest::Rgba;
    // Pixels 0, 3, 6 and so on get alpha 0, which makes 214 of the 640, yet the message has to
    // come once.
    for (int i = 0; i < 640; ++i)
        rgba.samples.insert(rgba.samples.end(), {10, 20, 30, std::uint16_t(i % 3 == 0 ? 0 : 255)});
    const auto bytes = pngtest::encode(rgba);
    writeFile(file("see-through.png"), std::string(bytes.begin(), bytes.end()));
    const Result result = run({"build", "see-through.png", "-o", "out.tvk"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "tvk: see-through.png: the picture has pixels that are not opaque; the "
              "toolbar has no transparency, so they keep their colours\n");
    // Transparent pixels keep their colour: every pixel is (10, 20, 30).
    const auto toolbar = keymap::parseToolbarFile(
        reinterpret_cast<const std::uint8_t *>(readFile(file("out.tvk")).data()),
        keymap::toolbarFileSize(2), "out.tvk");
    // 0x1E140A is blue 30, green 20, red 10. Pixels 0 and 3 are both fully transparent, so their
    // colour must be neither blended nor turned black.
    EXPECT_EQ(toolbar.pixels[0], keymap::toRgb565(0x1E140A));
    EXPECT_EQ(toolbar.pixels[3], keymap::toRgb565(0x1E140A));
}

TEST_F(Paint, DamagedPngsFailAsDamagedBmpsDo)
{
    const SamePixels same = samePixels(320, 4);
    const auto good = pngtest::encode(same.pngs[0].second);
    writeFile(file("out.tvk"), "old");
    writeFile(file("out.bmp"), "old");
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, so 60 bytes break off
    // after the header. Byte 30 lies in the header's checksum, bytes 29 to 32, so the fields and
    // the picture data stay intact and the reader has to check the sum to notice.
    const struct
    {
        const char *name;
        std::vector<std::uint8_t> bytes;
        const char *message;
    } cases[] = {
        {"cut short",
         {good.begin(), good.begin() + 60},
         "tvk: bad.png: cannot read: the file ends early\n"},
        {"a checksum wrong",
         [&] {
             auto bytes = good;
             bytes[30] ^= 1;
             return bytes;
         }(),
         "tvk: bad.png: Bitmap image is not valid\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file("bad.png"), std::string(c.bytes.begin(), c.bytes.end()));
        for (const auto &args : std::vector<std::vector<std::string>> {
                 {"build", "bad.png", "-o", "out.tvk"},
                 {"convert", "bad.png", "-o", "out.bmp"},
                 {"preview", "bad.png", "-o", "out.tvk"},
             }) {
            const Result result = run(args);
            EXPECT_EQ(result.status, 1) << args[0];
            EXPECT_EQ(result.err, c.message) << args[0];
        }
        EXPECT_EQ(readFile(file("out.tvk")), "old");
        EXPECT_EQ(readFile(file("out.bmp")), "old");
    }
}

TEST_F(Paint, ConvertWritesTheBmpTheEditorOpensWithTheSamePixels)
{
    // One pixel more than 320 x 120 each way: convert warns of both but neither cuts nor scales
    // the picture, which the comparison of each pixel shows.
    const SamePixels same = samePixels(321, 121);
    for (const auto &[name, png] : same.pngs) {
        SCOPED_TRACE(name);
        const auto bytes = pngtest::encode(png);
        writeFile(file("in.png"), std::string(bytes.begin(), bytes.end()));
        const Result result = run({"convert", "in.png", "-o", "out.bmp"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err,
                  "tvk: in.png: Bitmap Width <> 320!\ntvk: in.png: Bitmap Height > 120!\n");
        image::TBitmap converted;
        converted.LoadFromFile(file("out.bmp"));
        EXPECT_EQ(converted.BitsPerPixel(), 24);
        ASSERT_EQ(converted.Width(), 321);
        ASSERT_EQ(converted.Height(), 121);
        for (int y = 0; y < 121; ++y)
            for (int x = 0; x < 321; ++x)
                ASSERT_EQ(converted.Pixel(x, y), same.bitmap.Pixel(x, y)) << x << "," << y;
    }

    // An indexed BMP becomes 24 bits a pixel with its palette's colours.
    const std::string pal8 = TOVRIK_DATA_DIR "/bmpsuite/g/pal8.bmp";
    const Result result = run({"convert", pal8, "-o", "pal8.bmp"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "tvk: " + pal8 + ": Bitmap Width <> 320!\n");
    image::TBitmap original, converted;
    original.LoadFromFile(pal8);
    converted.LoadFromFile(file("pal8.bmp"));
    EXPECT_EQ(original.BitsPerPixel(), 8);
    EXPECT_EQ(converted.BitsPerPixel(), 24);
    ASSERT_EQ(converted.Width(), original.Width());
    ASSERT_EQ(converted.Height(), original.Height());
    for (int y = 0; y < original.Height(); ++y)
        for (int x = 0; x < original.Width(); ++x)
            ASSERT_EQ(converted.Pixel(x, y), original.Pixel(x, y));
}

TEST_F(Paint, PicturesAndZonesComeFromStandardInputAndMapsGoToStandardOutput)
{
    const SamePixels same = samePixels(320, 8);
    same.bitmap.SaveToFile(file("picture.bmp"));
    ASSERT_EQ(run({"build", "picture.bmp", "-o", "bmp.tvk"}).status, 0);
    const auto png = pngtest::encode(same.pngs[1].second);
    const std::string pngBytes(png.begin(), png.end());
    // A pipe is read once, whole, and told apart by its first bytes like a file.
    for (const std::string &input : {pngBytes, readFile(file("picture.bmp"))}) {
        const Result built = run({"build", "-", "-o", "-"}, input);
        EXPECT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(built.out, readFile(file("bmp.tvk")));
    }
    const Result converted = run({"convert", "-", "-o", "-"}, pngBytes);
    EXPECT_EQ(converted.status, 0);
    // convert has to write byte for byte what SaveToFile writes for a 24-bit bitmap, not just the
    // same pixels.
    EXPECT_EQ(converted.out, readFile(file("picture.bmp")));
    // preview takes a picture or a toolbar file from a pipe as from a file.
    ASSERT_EQ(run({"preview", "picture.bmp", "-o", "picture.png"}).status, 0);
    ASSERT_EQ(run({"preview", "bmp.tvk", "-o", "toolbar.png"}).status, 0);
    for (const auto &[input, preview] : {std::pair {pngBytes, "picture.png"},
                                         std::pair {readFile(file("picture.bmp")), "picture.png"},
                                         std::pair {readFile(file("bmp.tvk")), "toolbar.png"}}) {
        SCOPED_TRACE(preview);
        const Result previewed = run({"preview", "-", "-o", "-"}, input);
        EXPECT_EQ(previewed.status, 0) << previewed.err;
        // Compared inside EXPECT_TRUE, so a failure does not print the bytes of two PNG files.
        EXPECT_TRUE(previewed.out == readFile(file(preview)));
    }
    // The first 100 bytes hold the signature and the header, so the input is known as a PNG and
    // then ends early.
    const Result damaged = run({"build", "-", "-o", "out.tvk"}, pngBytes.substr(0, 100));
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.err, "tvk: standard input: cannot read: the file ends early\n");

    const Result painted = run({"paint", "-", "-o", "-"}, "0 0 1 1 KBD_esc locked\n");
    EXPECT_EQ(painted.status, 0);
    ASSERT_EQ(painted.out.size(), 38400u);
    EXPECT_EQ(std::uint8_t(painted.out[0]), 0xB1);
}

TEST_F(Paint, AnOutputThatNamesAnInputIsRefusedBeforeAnythingIsWritten)
{
    writeFile(file("keys.zones"), "0 0 1 1 KBD_esc\n");
    writeFile(file("base.map"), std::string(38400, '\x31'));
    image::TBitmap(4, 4, 24).SaveToFile(file("picture.bmp"));
    const std::string zones = readFile(file("keys.zones")), base = readFile(file("base.map")),
                      picture = readFile(file("picture.bmp"));
    // ./base.map and base.map are one file spelt in two ways, so comparing the names as text would
    // miss it. In the third case both the zones and the base would come from standard input, which
    // can be read once. Status 2 counts all of these as wrong command lines.
    for (const auto &args : std::vector<std::vector<std::string>> {
             {"paint", "keys.zones", "-o", "keys.zones"},
             {"paint", "keys.zones", "-m", "base.map", "-o", "./base.map"},
             {"paint", "-", "-m", "-", "-o", "out.map"},
             {"convert", "picture.bmp", "-o", "picture.bmp"},
         }) {
        SCOPED_TRACE(args[1] + " " + args.back());
        const Result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("usage: tvk " + args[0]), std::string::npos) << result.err;
    }
    EXPECT_EQ(readFile(file("keys.zones")), zones);
    EXPECT_EQ(readFile(file("base.map")), base);
    EXPECT_EQ(readFile(file("picture.bmp")), picture);
    EXPECT_FALSE(fs::exists(file("out.map")));
}
