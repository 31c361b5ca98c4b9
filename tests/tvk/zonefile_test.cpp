// Zone files read into zone lists, and zone lists painted as Render paints.
#include "zonefile.h"

#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/zonelist.h"
#include "keymap/zones.h"

#include <gtest/gtest.h>

#include <random>

using keymap::PaintZone;
using tvk::parseZoneFile;

namespace {

// Gives the message with which the content is refused. Only ZoneFileError is caught, so an
// exception of another type escapes and fails the test. Accepted content gives "no error", which
// matches none of the expected messages.
std::string errorOf(const std::string &content)
{
    try {
        parseZoneFile(content, "keys.zones");
    } catch (const tvk::ZoneFileError &error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(ZoneFile, ReadsTheLinesOfTvkZonesAndHandWrittenOnes)
{
    // A line gives its key as a number or a name. A lock flag may follow, and after that the text
    // of the code, which can itself contain spaces. Without a flag the zone is not locked. The
    // first byte order mark stands in a literal of its own because a hex escape takes in every hex
    // digit after it, and the zone begins with 0; the JSON case begins with a bracket and needs no
    // such split.
    const struct
    {
        const char *line;
        PaintZone zone;
    } cases[] = {
        {"0 0 40 10 49 0 KBD_esc          49", {0, 0, 40, 10, 49, false}},
        {"40 0 40 20 37 1 KBD_f1           37", {40, 0, 40, 20, 37, true}},
        {"1 2 3 4 0 1 None", {1, 2, 3, 4, 0, true}},
        {"300 110 20 10 117 0 ?", {300, 110, 20, 10, 117, false}},
        {"5 6 7 8 101 0 KBD_CCI //cpu cycles inc", {5, 6, 7, 8, 101, false}},
        {"5 6 7 8 KBD_esc", {5, 6, 7, 8, 49, false}},
        {"5 6 7 8 KBD_esc locked", {5, 6, 7, 8, 49, true}},
        {"5 6 7 8 KBD_CCI 1", {5, 6, 7, 8, 101, true}},
        {"5 6 7 8 KBD_LAST", {5, 6, 7, 8, 100, false}},
        {"5 6 7 8 None locked", {5, 6, 7, 8, 0, true}},
        {"5 6 7 8 112", {5, 6, 7, 8, 112, false}},
        {"\t 5\t6  7 8   KBD_esc   0  \r", {5, 6, 7, 8, 49, false}},
        {"-2147483648 +2147483647 -1 0 KBD_1", {INT32_MIN, INT32_MAX, -1, 0, 1, false}},
        {"0 0 1 1 KBD_esc  # the escape key", {0, 0, 1, 1, 49, false}},
        // Saved by a Windows editor: a byte order mark first, CR LF at the end.
        {"\xEF\xBB\xBF"
         "0 0 1 1 49 1 KBD_esc          49\r\n",
         {0, 0, 1, 1, 49, true}},
        {"\xEF\xBB\xBF[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 49}]\r\n",
         {0, 0, 1, 1, 49, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const auto file = parseZoneFile(c.line, "keys.zones");
        // The size is asserted because the next line reads the first zone.
        ASSERT_EQ(file.zones.size(), 1u);
        EXPECT_EQ(file.zones[0], c.zone);
    }
}

TEST(ZoneFile, SkipsBlankLinesAndCommentsAndCountsThemInLineNumbers)
{
    const auto file
        = parseZoneFile("# toolbar keys\n\n  \r\n0 0 1 1 KBD_1\n#\n1 1 1 1 KBD_2\n", "keys.zones");
    ASSERT_EQ(file.zones.size(), 2u);
    EXPECT_EQ(file.zones[1].code, 2);
    EXPECT_EQ(errorOf("# toolbar keys\n\n0 0 1 1 KBD_1\r\n0 0 1 1 KBD_nope\n"),
              "keys.zones:4: unknown key name \"KBD_nope\"");
    // Content without zones is an empty list and not an error, in either format.
    EXPECT_TRUE(parseZoneFile("", "empty").zones.empty());
    EXPECT_TRUE(parseZoneFile("[]", "empty").zones.empty());
}

TEST(ZoneFile, RefusesABadLineWithItsPlaceAndWhatIsWrong)
{
    // Each case has one thing wrong and expects the whole message. A number too long for an
    // integer is still reported as a code outside the range, not as an unreadable one. After a key
    // name the next field is the lock flag, so the 49 of a pasted entry text is refused there. The
    // text after the flag must match the entry exactly, down to the run of spaces inside it.
    const struct
    {
        const char *content;
        const char *message;
    } cases[] = {
        {"0 0 1",
         "keys.zones:1: a zone is \"x y w h KEY [locked [text]]\"; this line ends after "
         "3 fields"},
        {"0 0 1 1",
         "keys.zones:1: a zone is \"x y w h KEY [locked [text]]\"; this line has no KEY"},
        {"0 0 1 1 KBD_ESC", "keys.zones:1: unknown key name \"KBD_ESC\""},
        {"0 0 1 1 KBD_esc          49", "keys.zones:1: \"49\" is not a lock flag (locked, 1 or 0)"},
        {"0 0 1 1 128", "keys.zones:1: code 128 is outside 0-127"},
        {"0 0 1 1 -1", "keys.zones:1: code -1 is outside 0-127"},
        {"0 0 1 1 99999999999999999999",
         "keys.zones:1: code 99999999999999999999 is outside 0-127"},
        {"0 0 1 1 1-2", "keys.zones:1: \"1-2\" is neither a code nor a key name"},
        {"2147483648 0 1 1 0", "keys.zones:1: x: \"2147483648\" is not a signed 32-bit integer"},
        {"0 -2147483649 1 1 0", "keys.zones:1: y: \"-2147483649\" is not a signed 32-bit integer"},
        {"0 0 1.5 1 0", "keys.zones:1: w: \"1.5\" is not a signed 32-bit integer"},
        {"0 0 1 0x10 0", "keys.zones:1: h: \"0x10\" is not a signed 32-bit integer"},
        {"0 0 1 +-1 0", "keys.zones:1: h: \"+-1\" is not a signed 32-bit integer"},
        {"0 0 1 1 49 yes", "keys.zones:1: \"yes\" is not a lock flag (locked, 1 or 0)"},
        {"0 0 1 1 49 0 KBD_esc 49",
         "keys.zones:1: \"KBD_esc 49\" is not the text of code 49, \"KBD_esc          49\""},
        {"0 0 1 1 49 0 KBD_f1           37",
         "keys.zones:1: \"KBD_f1           37\" is not the text of code 49, \"KBD_esc          "
         "49\""},
        {"0 0 1 1 49 0 ?",
         "keys.zones:1: \"?\" is not the text of code 49, \"KBD_esc          49\""},
        {"0 0 1 1 117 0 KBD_esc",
         "keys.zones:1: code 117 has no entry, so its text can only be \"?\", not \"KBD_esc\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(errorOf(c.content), c.message);
    }
}

TEST(ZoneFile, TakesCodesWithoutAnEntryByNumberWithAWarning)
{
    const auto file
        = parseZoneFile("0 0 1 1 113\n\n1 1 2 2 127 1 ?\n2 2 1 1 112\n3 3 1 1 113\n", "k");
    ASSERT_EQ(file.zones.size(), 4u);
    // The warning does not change the zone: the code and the lock are kept as written.
    EXPECT_EQ(file.zones[1], (PaintZone {1, 1, 2, 2, 127, true}));
    EXPECT_EQ(
        file.warnings,
        (std::vector<std::string> {
            "k:1: warning: code 113 has no entry in the key table; the editor never paints it",
            "k:3: warning: code 127 has no entry in the key table; the editor never paints it",
        }));
}

TEST(ZoneFile, ReadsTheJsonOfTvkZones)
{
    // The three zones differ in form. The first has every member, the second gives null as the
    // text of a code without an entry, and the third names its key, puts the code first and leaves
    // out the lock, which is then false.
    const auto file = parseZoneFile(
        "[\n"
        "  {\"x\": 0, \"y\": 0, \"w\": 40, \"h\": 10, \"code\": 49, \"locked\": false, \"text\": "
        "\"KBD_esc          49\"},\n"
        "  {\"x\": -3, \"y\": 2147483647, \"w\": 1, \"h\": 1, \"code\": 117, \"locked\": true, "
        "\"text\": null},\n"
        "  {\"code\": \"KBD_CCI\", \"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4}\n"
        "]\n",
        "keys.json");
    EXPECT_EQ(file.zones,
              (std::vector<PaintZone> {{0, 0, 40, 10, 49, false},
                                       {-3, INT32_MAX, 1, 1, 117, true},
                                       {1, 2, 3, 4, 101, false}}));
    EXPECT_EQ(file.warnings,
              std::vector<std::string> {"keys.json:3: warning: code 117 has no entry in the key "
                                        "table; the editor never paints it"});
}

TEST(ZoneFile, RefusesBadJsonWithTheLineOfTheZone)
{
    const std::string first = "[\n  {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1},\n  ";
    const struct
    {
        // A string and not a pointer, because most contents are put together from the common
        // beginning, some with brackets nested 100000 deep.
        std::string content;
        const char *message;
    } cases[] = {
        {first + "{\"x\": 1, \"y\": tru}]",
         "keys.zones:3: bad JSON at column 17: \"tru\" is not a JSON value"},
        {first, "keys.zones:3: bad JSON at column 3: expected a zone, not the end of the file"},
        {"[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1}",
         "keys.zones:1: bad JSON at column 45: expected ',' or ']', not the end of the file"},
        {first + "5]",
         "keys.zones:3: a zone is an object {\"x\", \"y\", \"w\", \"h\", \"code\", "
         "\"locked\", \"text\"}, not 5"},
        {first + "\n\n  [1]]",
         "keys.zones:5: a zone is an object {\"x\", \"y\", \"w\", \"h\", "
         "\"code\", \"locked\", \"text\"}, not [1]"},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"code\": 1}]",
         "keys.zones:3: the zone has no \"h\""},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}]",
         "keys.zones:3: the zone has no \"code\""},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 2147483648, \"code\": 1}]",
         "keys.zones:3: \"h\": 2147483648 is not a signed 32-bit integer"},
        {first + "{\"x\": 0.5, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1}]",
         "keys.zones:3: \"x\": 0.5 is not a signed 32-bit integer"},
        {first + "{\"x\": \"0\", \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1}]",
         "keys.zones:3: \"x\": \"0\" is not a signed 32-bit integer"},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 128}]",
         "keys.zones:3: code 128 is outside 0-127"},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": -1}]",
         "keys.zones:3: code -1 is outside 0-127"},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": \"KBD_x1\"}]",
         "keys.zones:3: unknown key name \"KBD_x1\""},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, \"locked\": 1}]",
         "keys.zones:3: \"locked\": 1 is not true or false"},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, \"lock\": true}]",
         "keys.zones:3: unknown member \"lock\""},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, \"text\": \"KBD_1\"}]",
         "keys.zones:3: \"KBD_1\" is not the text of code 1, \"KBD_1            1\""},
        {first + "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, \"text\": null}]",
         "keys.zones:3: \"?\" is not the text of code 1, \"KBD_1            1\""},
        // Values shown in a message are cut short without going through all of them.
        {first + std::string(100000, '[') + std::string(100000, ']') + "]",
         "keys.zones:3: a zone is an object {\"x\", \"y\", \"w\", \"h\", \"code\", "
         "\"locked\", \"text\"}, not [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[..."},
        {first
             + "{\"x\": 0, \"y\": {\"a\": [1, 2, {\"b\": null}]}, \"w\": 1, \"h\": 1, \"code\": "
               "1}]",
         "keys.zones:3: \"y\": {\"a\": [1, 2, {\"b\": null}]} is not a signed 32-bit integer"},
        {first + "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}]",
         "keys.zones:3: \"x\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[... is not a signed 32-bit "
         "integer"},
        {"\n  {\"x\": 0}", "keys.zones:2: a JSON zone file is an array of zones"},
        {"\n\n[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1}] 2",
         "keys.zones:3: bad JSON at column 47: expected nothing after the closing ']', not 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(errorOf(c.content), c.message);
    }
}

TEST(PaintZone, PaintsExactlyWhatRenderPaints)
{
    // Render's own clipping cases, and random rectangles anywhere in the 32-bit range.
    std::mt19937 random(7);
    // The map is 320 by 120 cells. The zone at 306 ends exactly at the right edge, the one at 310
    // runs 4 cells past it and the one at 320 lies wholly outside. Among the extreme ones,
    // INT32_MIN + INT32_MAX is -1, which ends left of the map, while INT32_MAX + INT32_MAX does
    // not fit in 32 bits, so an edge must not be computed in that type.
    std::vector<PaintZone> zones = {
        {140, 22, 14, 14, 7, false},
        {-9, 0, 14, 14, 8, true},
        {306, 0, 14, 14, 9, false},
        {310, 5, 14, 14, 10, false},
        {320, 0, 5, 5, 11, false},
        {0, 120, 5, 5, 12, false},
        {0, 0, 320, 120, 0, true},
        {0, 0, 0, 5, 13, false},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 14, false},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 15, false},
        {-5, -5, INT32_MAX, INT32_MAX, 112, true},
    };
    for (int i = 0; i < 2000; ++i) {
        // Gives -40 to 359, which falls on the map or just outside it. Halved for a width or
        // height this is -20 to 179, so empty and negative sizes occur too. The remainder becomes
        // an int before 40 is taken off, since the generator's own type is unsigned.
        const auto near = [&] { return std::int32_t(int(random() % 400) - 40); };
        const auto any = [&] { return std::int32_t(random()); };
        // One zone in four takes its position and size from the whole 32-bit range. The others
        // stay near the map, where most of the clipping happens.
        const bool wild = i % 4 == 0;
        // The values in braces are evaluated from left to right, so the random numbers are drawn
        // in a fixed order.
        zones.push_back({wild ? any() : near(), wild ? any() : near(), wild ? any() : near() / 2,
                         wild ? any() : near() / 2, int(random() % keymap::KeyCount),
                         random() % 2 == 0});
    }
    // Both maps are carried through all zones without being cleared, so painting over earlier
    // zones is compared as well.
    keymap::KeyMapCells painted {}, rendered {};
    for (const auto &zone : zones) {
        SCOPED_TRACE(testing::Message()
                     << zone.x << " " << zone.y << " " << zone.w << " " << zone.h);
        // The result tells whether the zone was painted, and must agree with what Render returns
        // for the same rectangle.
        const bool did = keymap::paintZone(painted, zone);
        // Render of the rectangle as the editor holds it: shape and image in window
        // coordinates, here with the image at the origin.
        EXPECT_EQ(did,
                  keymap::renderRect(rendered, zone.code, zone.locked, zone.x, zone.y, zone.w,
                                     zone.h, 0, 0));
        // The maps build up, so after one difference the later comparisons would mean nothing and
        // the test stops.
        ASSERT_EQ(painted, rendered);
    }
}

TEST(PaintZone, PaintsCodesWithoutAnEntryWithTheSameClipping)
{
    keymap::KeyMapCells map {};
    // Columns -2 to 1 and rows 118 to 126 are asked for, and columns 0 and 1 of rows 118 and 119
    // remain.
    EXPECT_TRUE(keymap::paintZone(map, {-2, 118, 4, 9, 117, true}));
    // A cell holds the code in its low seven bits and the lock in the top one: 117 is 0x75, and
    // with 0x80 it becomes 0xF5.
    EXPECT_EQ(map[std::size_t(keymap::cellIndex(0, 118))], 0xF5);
    EXPECT_EQ(map[std::size_t(keymap::cellIndex(1, 119))], 0xF5);
    // Column 2 is the first one right of the zone, so it must still be empty.
    EXPECT_EQ(map[std::size_t(keymap::cellIndex(2, 119))], 0);
    // Column 320 is one past the last, so nothing is painted and the result is false.
    EXPECT_FALSE(keymap::paintZone(map, {320, 0, 4, 4, 127, false}));
}

TEST(KeyCodeByName, FindsEveryEntryByItsNameOnly)
{
    // Looking up each name must lead back to the same code, which also shows that no two codes
    // share a name.
    for (int code = 0; code < keymap::KeyCount; ++code)
        EXPECT_EQ(keymap::keyCodeByName(keymap::keyName(code)), code);
    EXPECT_EQ(keymap::keyCodeByName("KBD_esc"), 49);
    EXPECT_EQ(keymap::keyCodeByName("KBD_CCI"), 101);
    // The name must match in full and in case. The entry's whole text is not a name, whether it
    // adds the padded code or a remark.
    for (const char *text :
         {"KBD_esc          49", "kbd_esc", "esc", "", "code 117", "KBD_CCI //cpu cycles inc"})
        EXPECT_EQ(keymap::keyCodeByName(text), std::nullopt) << text;
}

TEST(ZoneFile, ZonesOfAnyMapPaintItBack)
{
    // The in-process half of the round trip; tvk's own is run in the command tests.
    std::mt19937 random(11);
    // Even rounds scatter single cells, which gives many small zones. Odd rounds paint overlapping
    // rectangles, which gives larger ones with cut edges.
    for (int round = 0; round < 20; ++round) {
        keymap::KeyMapCells map {};
        if (round % 2 == 0) {
            // About one cell in four gets a random byte, so any code can occur, locked or not,
            // including codes without an entry.
            for (auto &cell : map)
                cell = std::uint8_t(random() % 4 == 0 ? random() : 0);
        } else {
            // Positions start up to 5 cells outside the map and sizes may be 0, so some rectangles
            // are clipped and some paint nothing.
            for (int i = 0; i < 30; ++i)
                keymap::paintZone(map,
                                  {int(random() % 330) - 5, int(random() % 130) - 5,
                                   int(random() % 80), int(random() % 40), int(random() % 128),
                                   random() % 2 == 0});
        }
        std::string text;
        for (const auto &zone : keymap::coverZones(map, keymap::MapHeight)) {
            const int code = keymap::keyCellCode(zone.cell);
            // The fields stand in the order the parser expects: position, size, code, lock flag,
            // text. A code without an entry must have "?" here, as the parser refuses any other
            // text for it.
            text += std::to_string(zone.rect.left) + " " + std::to_string(zone.rect.top) + " "
                + std::to_string(zone.rect.width) + " " + std::to_string(zone.rect.height) + " "
                + std::to_string(code) + " " + (keymap::keyCellLocked(zone.cell) ? "1 " : "0 ")
                + (keymap::hasKeyEntry(code) ? keymap::keyEntryText(code) : "?") + "\n";
        }
        // This map starts empty, so a cell that no zone covers stays 0 and must have been 0 in the
        // first map.
        keymap::KeyMapCells again {};
        // The warnings are not looked at: zones whose code has no entry are painted like the
        // others.
        keymap::paintZones(again, parseZoneFile(text, "zones").zones);
        ASSERT_EQ(again, map) << "round " << round;
    }
}
