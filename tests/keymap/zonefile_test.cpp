// Zone files read into zone lists, and zone lists painted as Render paints.
#include "keymap/zonefile.h"

#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/zonelist.h"
#include "keymap/zones.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using keymap::PaintZone;
using keymap::parseZoneFile;

namespace {

// Gives the message of a refused file, or a fixed text when it is read, so a case that wrongly
// passes shows up as a plain string mismatch. The file name given here is the start of the
// messages the tests expect. Exceptions of other types are let through and fail the test.
std::string errorOf(const std::string &content)
{
    try {
        parseZoneFile(content, "keys.zones");
    } catch (const keymap::ZoneFileError &error) {
        return error.what();
    }
    return "no error";
}

// What readZoneFile hands on, in order, with the failure it ends with.
struct Handed final : keymap::ZoneSink
{
    void zone(const PaintZone &zone) override { zones.push_back(zone); }
    void warning(std::string message) override { warnings.push_back(std::move(message)); }
    std::vector<PaintZone> zones;
    std::vector<std::string> warnings;
    // Stays empty when the whole content was read.
    std::string error;
};

// The sink lives outside the try block, so the zones and warnings it took before the failure are
// returned together with the message. parseZoneFile cannot show them, since it throws instead of
// returning.
Handed handedOn(const std::string &content)
{
    Handed handed;
    try {
        keymap::readZoneFile(content, "keys.zones", handed);
    } catch (const keymap::ZoneFileError &error) {
        handed.error = error.what();
    }
    return handed;
}

} // namespace

TEST(ZoneFile, TheReaderHandsOnWhatParseZoneFileKeepsAndStopsAtTheBadLine)
{
    // One content for each form: lines with codes that bring warnings, hand-written lines with
    // names and a comment, JSON, and UTF-16. The last one holds NUL bytes and therefore needs its
    // length given.
    const std::string good[] = {
        "0 0 1 1 113\n\n1 1 2 2 127 1 ?\n2 2 1 1 112\n3 3 1 1 113\n",
        "# keys\n-5 2 400 9 KBD_esc locked\n3 4 5 6 7 0\n",
        "[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 127},\n"
        " {\"x\": 1, \"y\": 2, \"w\": 3, \"h\": 4, \"code\": \"KBD_1\", \"locked\": true}]",
        std::string("\xFF\xFE"
                    "0\0 \0"
                    "0\0 \0"
                    "1\0 \0"
                    "1\0 \0"
                    "1\0"
                    "1\0"
                    "5\0\n\0",
                    20),
    };
    for (const std::string &content : good) {
        SCOPED_TRACE(content);
        const auto file = parseZoneFile(content, "keys.zones");
        const Handed handed = handedOn(content);
        EXPECT_EQ(handed.error, "");
        EXPECT_EQ(handed.zones, file.zones);
        EXPECT_EQ(handed.warnings, file.warnings);
    }
    const Handed text = handedOn("0 0 1 1 113\n1 1 1 1 2\n2 2 2 2 200\n3 3 3 3 3\n");
    EXPECT_EQ(text.error, "keys.zones:3: code 200 is outside 0-127");
    EXPECT_EQ(text.zones,
              (std::vector<PaintZone> {{0, 0, 1, 1, 113, false}, {1, 1, 1, 1, 2, false}}));
    EXPECT_EQ(text.warnings.size(), 1u);
    const Handed json = handedOn("[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 4},\n"
                                 " {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 400}]");
    EXPECT_EQ(json.error, "keys.zones:2: code 400 is outside 0-127");
    EXPECT_EQ(json.zones, (std::vector<PaintZone> {{0, 0, 1, 1, 4, false}}));
}

TEST(ZoneFile, ANumericLineReadsAsTheSameLineWithItsKeyNamed)
{
    // Numbers at and past the limits of 32 bits and of a long long (2^64 + 5 too, which 64 bits
    // that wrap would take for 5), signs, leading zeros, and what is no number, as each of x, y,
    // w and h.
    const char *const numbers[] = {"0",
                                   "-0",
                                   "+0",
                                   "7",
                                   "+7",
                                   "-7",
                                   "007",
                                   "-007",
                                   "319",
                                   "2147483647",
                                   "-2147483648",
                                   "2147483648",
                                   "-2147483649",
                                   "+2147483647",
                                   "02147483647",
                                   "99999999999",
                                   "-99999999999",
                                   "999999999999",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "-9223372036854775809",
                                   "99999999999999999999999",
                                   "18446744073709551621",
                                   "-18446744073709551621",
                                   "1x",
                                   "x1",
                                   "+",
                                   "-",
                                   "+-1",
                                   "1-",
                                   "\xC2\xB9"};
    const char *const blanks[] = {" ", "\t", "  ", " \r", "\f", "\v "};
    const char *const locks[] = {"", " 0", " 1", "\t1 ", " 1 1", " 2", " 01", " 10", " 1x"};
    std::mt19937 random(31);
    // Takes the array by reference so that sizeof still sees its full length; a pointer would give
    // a wrong count.
    const auto pick
        = [&](const auto &from) { return from[random() % (sizeof from / sizeof from[0])]; };
    // Each of them as x, taken or refused as the C++ library reads a long long.
    for (const char *number : numbers) {
        SCOPED_TRACE(number);
        // A sign, then digits alone; from_chars takes a minus, not a plus.
        std::string_view word = number;
        // With a sign in front the search gives 0 and the digits start at 1. Without one it gives
        // npos, and npos + 1 wraps to 0, so the whole word is kept: "-7" and "7" both leave "7".
        const std::string_view digitsPart = word.substr(word.substr(0, 1).find_first_of("+-") + 1);
        const bool decimal = !digitsPart.empty()
            && digitsPart.find_first_not_of("0123456789") == std::string_view::npos;
        // After this "+-1" has become "-1", which from_chars would accept. That is why the digits
        // were checked on the word as written.
        if (word.front() == '+')
            word.remove_prefix(1);
        long long value = 0;
        // Fails for values beyond a long long. It also succeeds on "1x", where it stops after the
        // 1, so it counts only together with the digits check.
        const bool fits
            = std::from_chars(word.data(), word.data() + word.size(), value).ec == std::errc();
        const bool taken = decimal && fits && value >= std::numeric_limits<std::int32_t>::min()
            && value <= std::numeric_limits<std::int32_t>::max();
        // As a code.
        if (decimal && fits && value >= 0 && value <= 127) {
            // The same words serve as a code, where the range is 0 to 127. "007" is code 7 and
            // "-0" is code 0.
            const auto file = parseZoneFile(std::string("0 0 1 1 ") + number, "keys.zones");
            ASSERT_EQ(file.zones.size(), 1u);
            EXPECT_EQ(file.zones[0].code, value);
        } else if (decimal) {
            // However large the number, it is called a code out of range and quoted as it was
            // written, with its sign and leading zeros.
            EXPECT_EQ(errorOf(std::string("0 0 1 1 ") + number),
                      "keys.zones:1: code " + std::string(number) + " is outside 0-127");
        }
        // One line gives its key by number and one by name; both must take or refuse x alike, and
        // with the same message.
        for (const char *key : {" 5", " KBD_4"}) {
            const std::string line = std::string(number) + " 0 1 1" + key;
            if (taken) {
                const auto file = parseZoneFile(line, "keys.zones");
                ASSERT_EQ(file.zones.size(), 1u);
                EXPECT_EQ(file.zones[0].x, value);
            } else {
                EXPECT_EQ(errorOf(line),
                          "keys.zones:1: x: \"" + std::string(number)
                              + "\" is not a signed 32-bit integer");
            }
        }
    }
    for (int round = 0; round < 20000; ++round) {
        // Mostly good numbers, so that the lines reach their key.
        std::string fields[4];
        // Three fields in four lie between -40 and 359; the others come from the list above and
        // may be refused.
        for (std::string &field : fields)
            field = random() % 4 ? std::to_string(int(random() % 400) - 40) : pick(numbers);
        // Kept below KeyCount, because the named line needs a code that has a name.
        const int code = int(random() % keymap::KeyCount);
        std::string line = random() % 3 ? "" : pick(blanks);
        for (const std::string &field : fields)
            line += field + pick(blanks);
        const std::string lock = pick(locks);
        // The two lines share their numbers, blanks and lock word, so the way the key is written
        // is their sole difference.
        const std::string numeric = line + std::to_string(code) + lock;
        const std::string named = line + keymap::keyName(code) + lock;
        SCOPED_TRACE(numeric);
        const std::string numericError = errorOf(numeric), namedError = errorOf(named);
        // Refused lines must agree too, down to the wording of the message. As the two messages
        // are equal, testing one of them below tells that both lines were read.
        ASSERT_EQ(numericError, namedError);
        if (numericError == "no error") {
            ASSERT_EQ(parseZoneFile(numeric, "keys.zones").zones,
                      parseZoneFile(named, "keys.zones").zones);
        }
    }
}

namespace { } // namespace

// Each case is a whole file of one line, mostly without a line end. The code may stand as a number
// or a name, and the lock as 1, 0, the word locked or nothing, which means unlocked. After the
// lock, the text column repeats the entry of the code, or is "?" for a code such as 117 that has
// none.
TEST(ZoneFile, ReadsTheLinesOfTvkZonesAndHandWrittenOnes)
{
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
        // Stops here when the count is off, so that the index below cannot reach into an empty
        // list.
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
    EXPECT_TRUE(parseZoneFile("", "empty").zones.empty());
    EXPECT_TRUE(parseZoneFile("[]", "empty").zones.empty());
}

// Fields are taken in order, which decides the message. In "0 0 1 1 KBD_esc          49" the word
// after the name stands where the lock belongs, so 49 is refused as a lock flag and not as a text.
// A text column must match the entry of its code down to the number of spaces, and "?" is accepted
// just for codes without an entry. "-1" is a number out of range, while "1-2" is no number at all.
TEST(ZoneFile, RefusesABadLineWithItsPlaceAndWhatIsWrong)
{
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
        {"0 0 1 1 KBD_escape",
         "keys.zones:1: unknown key name \"KBD_escape\"; did you mean KBD_esc?"},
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
        // A content that is read after all compares as "no error" against the message.
        EXPECT_EQ(errorOf(c.content), c.message);
    }
}

TEST(ZoneFile, TakesCodesWithoutAnEntryByNumberWithAWarning)
{
    const auto file
        = parseZoneFile("0 0 1 1 113\n\n1 1 2 2 127 1 ?\n2 2 1 1 112\n3 3 1 1 113\n", "k");
    ASSERT_EQ(file.zones.size(), 4u);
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
    // Broken JSON is reported with line and column, a sound value that makes no zone with the line
    // alone. JSON is stricter than the line form: "locked" must be true or false, so the 1 that a
    // line accepts is refused. A null text reads as "?", which code 1 may not have, as it has an
    // entry. The contents with 100000 nested brackets also fail if the depth is followed by
    // recursion that runs out of stack.
    const struct
    {
        std::string content;
        const char *message;
    } cases[] = {
        {first + "{\"x\": 1, \"y\": tru}]",
         "keys.zones:3:17: bad JSON: \"tru\" is not a JSON value"},
        {first, "keys.zones:3:3: bad JSON: expected a zone, not the end of the file"},
        {"[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1}",
         "keys.zones:1:45: bad JSON: expected ',' or ']', not the end of the file"},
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
         "keys.zones:3: unknown key name \"KBD_x1\"; did you mean KBD_1, KBD_x or KBD_f1?"},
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
         "keys.zones:3:47: bad JSON: expected nothing after the closing ']', not 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(errorOf(c.content), c.message);
    }
}

// Paints the same rectangles with paintZone and with renderRect and wants the same map after each
// one.
TEST(PaintZone, PaintsExactlyWhatRenderPaints)
{
    // Render's own clipping cases, and random rectangles anywhere in the 32-bit range.
    std::mt19937 random(7);
    // The map is 320 by 120. The zone at 306 with width 14 ends exactly at the right edge, the one
    // at 310 passes it, and the ones at 320 or at row 120 start outside. INT32_MIN + INT32_MAX is
    // -1, which stays off the map, while INT32_MAX + INT32_MAX does not fit in 32 bits, so edges
    // added in that type would overflow.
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
        // Positions from -40 to 359 cross each edge of the map. Halved for width and height they
        // run from -20 to 179, so empty and negative sizes occur as well.
        const auto near = [&] { return std::int32_t(int(random() % 400) - 40); };
        const auto any = [&] { return std::int32_t(random()); };
        // One zone in four takes its numbers from the whole 32-bit range, where overflow is
        // tested. Such rectangles alone would seldom touch the map.
        const bool wild = i % 4 == 0;
        zones.push_back({wild ? any() : near(), wild ? any() : near(), wild ? any() : near() / 2,
                         wild ? any() : near() / 2, int(random() % keymap::KeyCount),
                         random() % 2 == 0});
    }
    // Neither map is cleared between zones, so a later zone must also replace what earlier ones
    // left, in the same cells.
    keymap::KeyMapCells painted {}, rendered {};
    for (const auto &zone : zones) {
        SCOPED_TRACE(testing::Message()
                     << zone.x << " " << zone.y << " " << zone.w << " " << zone.h);
        // The returned flag is compared as well as the cells, because a zone off the map changes
        // no cell and differs in the flag alone.
        const bool did = keymap::paintZone(painted, zone);
        // Render of the rectangle as the editor holds it: shape and image in window
        // coordinates, here with the image at the origin.
        EXPECT_EQ(did,
                  keymap::renderRect(rendered, zone.code, zone.locked, zone.x, zone.y, zone.w,
                                     zone.h, 0, 0));
        // Stops at the first difference: the maps carry over, so later zones would fail for the
        // same cause.
        ASSERT_EQ(painted, rendered);
    }
}

// Columns -2 to 1 and rows 118 to 126 are asked for, which leaves columns 0 and 1 of rows 118 and
// 119. A locked cell has the top bit set over its code: 117 is 0x75, and with 0x80 it is 0xF5. A
// zone that starts at column 320 paints nothing and returns false.
TEST(PaintZone, PaintsCodesWithoutAnEntryWithTheSameClipping)
{
    keymap::KeyMapCells map {};
    EXPECT_TRUE(keymap::paintZone(map, {-2, 118, 4, 9, 117, true}));
    EXPECT_EQ(map[std::size_t(keymap::cellIndex(0, 118))], 0xF5);
    EXPECT_EQ(map[std::size_t(keymap::cellIndex(1, 119))], 0xF5);
    EXPECT_EQ(map[std::size_t(keymap::cellIndex(2, 119))], 0);
    EXPECT_FALSE(keymap::paintZone(map, {320, 0, 4, 4, 127, false}));
}

// Going from code to name and back must give the same code, which also proves that no two entries
// share a name, whatever the case of the letters.
TEST(KeyCodeByName, FindsEveryEntryByItsNameInAnyCase)
{
    for (int code = 0; code < keymap::KeyCount; ++code)
        EXPECT_EQ(keymap::keyCodeByName(keymap::keyName(code)), code);
    // As tvk preview's legend prints them, or typed by hand.
    for (const char *text : {"KBD_esc", "KBD_ESC", "kbd_esc", "Kbd_Esc"})
        EXPECT_EQ(keymap::keyCodeByName(text), 49) << text;
    EXPECT_EQ(keymap::keyCodeByName("kbd_cci"), 101);
    EXPECT_EQ(keymap::keyCodeByName("NONE"), 0);
    // Just the bare name counts: not the entry text with its number, not the name without its
    // prefix. In the last one 0xC5 is the letter E (0x45) with the top bit set, which a comparison
    // that drops this bit would take for KBD_Esc.
    for (const char *text :
         {"KBD_esc          49", "esc", "", "code 117", "KBD_CCI //cpu cycles inc", "KBD_\xC5sc"})
        EXPECT_EQ(keymap::keyCodeByName(text), std::nullopt) << text;
}

// A name that is none gets the names it is likely a slip of.
TEST(NearestKeyNames, OffersTheNamesAFewLettersAway)
{
    // The lists are compared in order, so KBD_f1 must come before KBD_f11. A missing prefix and a
    // difference in case do not keep a name from being found, and an empty name gets no offers.
    const struct
    {
        const char *name;
        std::vector<std::string> near;
    } cases[] = {
        {"Esc", {"KBD_esc"}},
        {"KBD_escape", {"KBD_esc"}},
        {"KBD_enterr", {"KBD_enter"}},
        {"KBD_shift", {"KBD_leftshift", "KBD_rightshift"}},
        {"KBD_ff1", {"KBD_f1", "KBD_f11"}},
        {"Q", {"KBD_q"}},
        // With the prefix, a name is not taken for None.
        {"KBD_nope", {}},
        {"KBD_nothing", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(keymap::nearestKeyNames(c.name), c.near) << c.name;
}

// Turns a map into zones, the zones into text, and the text back into a map, which must equal the
// first.
TEST(ZoneFile, ZonesOfAnyMapPaintItBack)
{
    // The in-process half of the round trip; tvk's own is run in the command tests.
    std::mt19937 random(11);
    for (int round = 0; round < 20; ++round) {
        keymap::KeyMapCells map {};
        // Even rounds scatter single random cells over a mostly empty map, which gives many tiny
        // zones. Odd rounds paint 30 rectangles that overlap and run over the edges, which gives
        // larger zones with cut shapes.
        if (round % 2 == 0) {
            for (auto &cell : map)
                cell = std::uint8_t(random() % 4 == 0 ? random() : 0);
        } else {
            for (int i = 0; i < 30; ++i)
                keymap::paintZone(map,
                                  {int(random() % 330) - 5, int(random() % 130) - 5,
                                   int(random() % 80), int(random() % 40), int(random() % 128),
                                   random() % 2 == 0});
        }
        std::string text;
        for (const auto &zone : keymap::coverZones(map, keymap::MapHeight)) {
            const int code = keymap::keyCellCode(zone.cell);
            // Writes the code as a number, since a code without an entry has no name. The text
            // column must then be "?" for such a code and the exact entry text for the others, or
            // the parser refuses the line.
            text += std::to_string(zone.rect.x) + " " + std::to_string(zone.rect.y) + " "
                + std::to_string(zone.rect.w) + " " + std::to_string(zone.rect.h) + " "
                + std::to_string(code) + " " + (keymap::keyCellLocked(zone.cell) ? "1 " : "0 ")
                + (keymap::hasKeyEntry(code) ? keymap::keyEntryText(code) : "?") + "\n";
        }
        // Starts out empty, so a cell that the zones leave out must have been 0 in the first map.
        keymap::KeyMapCells again {};
        keymap::paintZones(again, parseZoneFile(text, "zones").zones);
        ASSERT_EQ(again, map) << "round " << round;
    }
}

TEST(ZoneFile, TakesACodeWrittenAsThePositionsAreAndNothingElse)
{
    // The same grammar as x, y, w and h: an optional sign, then digits.
    const struct
    {
        const char *key;
        int code;
    } taken[] = {{"0", 0}, {"-0", 0}, {"+0", 0}, {"-00", 0}, {"007", 7}, {"+49", 49}};
    for (const auto &c : taken) {
        SCOPED_TRACE(c.key);
        const auto file = parseZoneFile(std::string("0 0 1 1 ") + c.key, "keys.zones");
        ASSERT_EQ(file.zones.size(), 1u);
        EXPECT_EQ(file.zones[0].code, c.code);
    }
    // The same words are tried as the key and as the height. Both places refuse them, each with
    // its own message, because a key might also have been a name.
    for (const char *key : {"+-0", "-+0", "+-", "--1", "++1", "+", "-", "1-2", "1+"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(errorOf(std::string("0 0 1 1 ") + key),
                  "keys.zones:1: \"" + std::string(key) + "\" is neither a code nor a key name");
        EXPECT_EQ(errorOf(std::string("0 0 1 ") + key + " 1"),
                  "keys.zones:1: h: \"" + std::string(key) + "\" is not a signed 32-bit integer");
    }
    // The sign and the leading zeros are quoted as written; the message does not show the value
    // they come to.
    EXPECT_EQ(errorOf("0 0 1 1 +128"), "keys.zones:1: code +128 is outside 0-127");
    EXPECT_EQ(errorOf("0 0 1 1 -000000000000000000000001"),
              "keys.zones:1: code -000000000000000000000001 is outside 0-127");
}

TEST(ZoneFile, RefusesAZoneWhoseKeyIsStillAQuestionMark)
{
    const std::string message
        = "keys.zones:2: this zone has no key yet; put a key name in place of ?";
    EXPECT_EQ(errorOf("0 0 1 1 KBD_esc\n1 2 3 4 ?   # cap 2\n"), message);
    EXPECT_EQ(errorOf("0 0 1 1 KBD_esc\n1 2 3 4 ? locked\n"), message);
    EXPECT_EQ(errorOf("[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1},\n"
                      " {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": \"?\"}]"),
              message);
    // "?" as the text of a code without an entry is what tvk zones prints, and stays.
    EXPECT_EQ(parseZoneFile("0 0 1 1 113 0 ?\n", "k").zones.size(), 1u);
    EXPECT_EQ(parseZoneFile("[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 127, "
                            "\"text\": \"?\"}]",
                            "k")
                  .zones.size(),
              1u);
}

TEST(ZoneFile, ShowsWhatItQuotesOfTheFileEscapedAndShort)
{
    const std::string zone = "{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, ";
    const struct
    {
        std::string content;
        const char *message;
    } cases[] = {
        {std::string("0 0 1 1 KBD_\x1B[2J\x1B]0;title\x07"),
         "keys.zones:1: unknown key name \"KBD_\\x1B[2J\\x1B]0;title\\x07\""},
        {std::string("0 0 1 1 49 0 a\0b\tc\rd\x7F", 21),
         "keys.zones:1: \"a\\x00b\\tc\\rd\\x7F\" is not the text of code 49, \"KBD_esc          "
         "49\""},
        {"0 0 1 1 KBD_\xC2\x9B\xE2\x80\xAE\"\\",
         "keys.zones:1: unknown key name \"KBD_\\u009B\\u202E\\\"\\\\\""},
        {"0 0 1 1 KBD_\xC3\xA9t\xC3\xA9",
         "keys.zones:1: unknown key name \"KBD_\xC3\xA9t\xC3\xA9\""},
        {"0 0 1 x" + std::string(1000000, '\x1B') + " 1",
         "keys.zones:1: h: \"x\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B...\" is not a signed "
         "32-bit integer"},
        {"0 0 1 1 " + std::string(1000000, '9'),
         "keys.zones:1: code 9999999999999999999999999999999999999... is outside 0-127"},
        {"[" + zone + "\"code\": \"KBD_\\u001b[31m\\u0000\"}]",
         "keys.zones:1: unknown key name \"KBD_\\x1B[31m\\x00\""},
        {"[" + zone + "\"code\": 1, \"\\u009b\": 1}]", "keys.zones:1: unknown member \"\\u009B\""},
        {"[" + zone + "\"code\": 1, \"text\": \"" + std::string(1000000, 'a') + "\"}]",
         "keys.zones:1: \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" is not the text of code 1, "
         "\"KBD_1            1\""},
        {"[" + zone + "\"code\": \"" + std::string(1000000, 'a') + "\"}]",
         "keys.zones:1: unknown key name \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\""},
    };
    for (const auto &c : cases) {
        // Traces the message and not the content, which may be a million characters long or hold
        // control characters.
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf(c.content), c.message);
    }
}

// A number is quoted with the characters the file has. 1e999 is beyond a double, and
// 18446744073709551615 is 2^64 - 1, which would turn into -1 in a signed 64-bit integer, so
// neither can be printed from a converted value. 2.0e0 is refused although its value is whole, as
// a fraction or an exponent rules a number out. Most of these objects lack other members, yet the
// bad value is what gets reported.
TEST(ZoneFile, ShowsJsonNumbersAsWritten)
{
    const std::string zone = "[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, ";
    const std::string digits(1000000, '7');
    const struct
    {
        std::string content;
        const char *message;
    } cases[] = {
        {"[{\"x\": 1e999}]", "keys.zones:1: \"x\": 1e999 is not a signed 32-bit integer"},
        {"[{\"x\": -1E+400}]", "keys.zones:1: \"x\": -1E+400 is not a signed 32-bit integer"},
        {"[{\"x\": " + digits + "}]",
         "keys.zones:1: \"x\": 7777777777777777777777777777777777777... is not a signed 32-bit "
         "integer"},
        {"[{\"x\": 0." + digits + "}]",
         "keys.zones:1: \"x\": 0.77777777777777777777777777777777777... is not a signed 32-bit "
         "integer"},
        {"[{\"x\": 2.0e0}]", "keys.zones:1: \"x\": 2.0e0 is not a signed 32-bit integer"},
        {"[{\"x\": -2147483649}]",
         "keys.zones:1: \"x\": -2147483649 is not a signed 32-bit integer"},
        {"[{\"x\": 18446744073709551616}]",
         "keys.zones:1: \"x\": 18446744073709551616 is not a signed 32-bit integer"},
        {"[{\"code\": 1e999}]", "keys.zones:1: \"code\": 1e999 is neither a code nor a key name"},
        {"[{\"code\": 1.0}]", "keys.zones:1: \"code\": 1.0 is neither a code nor a key name"},
        {"[{\"code\": 99999999999999999999}]",
         "keys.zones:1: code 99999999999999999999 is outside 0-127"},
        {"[{\"code\": 18446744073709551615}]",
         "keys.zones:1: code 18446744073709551615 is outside 0-127"},
        {"[{\"code\": -" + digits + "}]",
         "keys.zones:1: code -777777777777777777777777777777777777... is outside 0-127"},
        {zone + "\"locked\": -0}]", "keys.zones:1: \"locked\": -0 is not true or false"},
        {zone + "\"text\": 1e999}]", "keys.zones:1: \"text\": 1e999 is not a text or null"},
        {"[1e999]",
         "keys.zones:1: a zone is an object {\"x\", \"y\", \"w\", \"h\", \"code\", \"locked\", "
         "\"text\"}, not 1e999"},
        {"[[1, 1e999]]",
         "keys.zones:1: a zone is an object {\"x\", \"y\", \"w\", \"h\", \"code\", \"locked\", "
         "\"text\"}, not [1, 1e999..."},
    };
    for (const auto &c : cases) {
        // The start is enough to tell the cases apart, and some contents are a million digits
        // long.
        SCOPED_TRACE(c.content.substr(0, 60));
        EXPECT_EQ(errorOf(c.content), c.message);
    }
    // A minus before zero is accepted for a position and for a code alike, and gives plain 0.
    EXPECT_EQ(parseZoneFile("[{\"x\": -0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": -0}]", "k").zones,
              (std::vector<PaintZone> {{0, 0, 1, 1, 0, false}}));
}

TEST(ZoneFile, RefusesAMemberGivenTwice)
{
    // Left open after "code", so that each case can add its repeated member and close the object
    // itself.
    const std::string zone = "[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, ";
    const struct
    {
        std::string content;
        const char *message;
    } cases[] = {
        {zone + "\"x\": 0}]", "keys.zones:1: \"x\" given twice"},
        {zone + "\"code\": \"KBD_1\"}]", "keys.zones:1: \"code\" given twice"},
        {zone + "\"locked\": true, \"locked\": true}]", "keys.zones:1: \"locked\" given twice"},
        {zone + "\"text\": null,\n\"text\": null}]", "keys.zones:1: \"text\" given twice"},
        {zone + "\"\\u0078\": 0}]", "keys.zones:1: \"x\" given twice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(errorOf(c.content), c.message);
    }
}

namespace {

// `text` in UTF-16 as PowerShell writes it: a byte order mark, then the code units.
std::string utf16(std::u16string_view text, bool bigEndian = false)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Goes by code unit, so a character outside the 16-bit range becomes two units with the bytes
    // ordered within each, as UTF-16 has it.
    for (const char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? std::string {high, low} : std::string {low, high};
    }
    return bytes;
}

} // namespace

TEST(ZoneFile, ReadsUtf16WithAByteOrderMarkAsTheSameText)
{
    const std::u16string text = u"# caf\u00E9 \U0001F600\r\n0 0 40 10 49 1 KBD_esc          49\r\n"
                                u"5 6 7 8 KBD_CCI\r\n";
    const std::u16string json = u"[{\"x\": 0, \"y\": 0, \"w\": 40, \"h\": 10, \"code\": "
                                u"\"KBD_esc\", \"locked\": true, \"text\": \"\\u004BBD_esc   "
                                u"       49\"}, {\"x\": 5, \"y\": 6, \"w\": 7, \"h\": 8, "
                                u"\"code\": 101}]";
    const std::vector<PaintZone> zones = {{0, 0, 40, 10, 49, true}, {5, 6, 7, 8, 101, false}};
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        EXPECT_EQ(parseZoneFile(utf16(text, bigEndian), "k").zones, zones);
        EXPECT_EQ(parseZoneFile(utf16(json, bigEndian), "k").zones, zones);
        EXPECT_EQ(errorOf(utf16(u"\n\n0 0 1 1 KBD_\u00E9", bigEndian)),
                  "keys.zones:3: unknown key name \"KBD_\xC3\xA9\"");
    }
}

TEST(ZoneFile, NamesTheEncodingOfAFileItCannotRead)
{
    const struct
    {
        std::string content;
        const char *message;
    } cases[] = {
        {std::string("\xFF\xFE\0\0"
                     "0\0\0\0",
                     8),
         "keys.zones:1: the file is in UTF-32; save it as UTF-8 or UTF-16"},
        {std::string("\0\0\xFE\xFF\0\0\0"
                     "0",
                     8),
         "keys.zones:1: the file is in UTF-32; save it as UTF-8 or UTF-16"},
        {std::string("0\0 \0", 4),
         "keys.zones:1: the file looks like UTF-16 or UTF-32 without a byte order mark; save it "
         "as UTF-8, or as UTF-16 with the mark"},
        {std::string("\0[", 2),
         "keys.zones:1: the file looks like UTF-16 or UTF-32 without a byte order mark; save it "
         "as UTF-8, or as UTF-16 with the mark"},
        {utf16(u"# one\n# two\n\xD83D 0 0 1 1 1"),
         "keys.zones:3: the file is not valid UTF-16: 0xD83D is half of a surrogate pair without "
         "its other half"},
        {utf16(u"\xDE00"),
         "keys.zones:1: the file is not valid UTF-16: 0xDE00 is half of a surrogate pair without "
         "its other half"},
        {utf16(u"0 0 1 1 1\n") + "0",
         "keys.zones:2: the file is not valid UTF-16: it ends in the middle of a character"},
        // Windows-1252, as an editor on Windows may save it.
        {"0 0 1 1 KBD_\xE9",
         "keys.zones:1: \"KBD_\\xE9\" is not UTF-8 text; save the file as "
         "UTF-8 or UTF-16"},
        {"0 0 1 1 49 0 KBD_esc \xE9",
         "keys.zones:1: \"KBD_esc \\xE9\" is not UTF-8 text; save the "
         "file as UTF-8 or UTF-16"},
        {"[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1,\n\"code\": \"caf\xE9\"}]",
         "keys.zones:2: \"caf\\xE9\" is not UTF-8 text; save the file as UTF-8 or UTF-16"},
        {"[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1, \"text\": \"\xED\xA0\x80\"}]",
         "keys.zones:1: \"\\xED\\xA0\\x80\" is not UTF-8 text; save the file as UTF-8 or UTF-16"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf(c.content), c.message);
    }
    // Comments are no name or text, and are not looked at.
    EXPECT_EQ(parseZoneFile("# caf\xE9\n0 0 1 1 1 # \xFF\n", "k").zones.size(), 1u);
}

TEST(ZoneFile, TellsJsonSyntaxErrorsInItsOwnWords)
{
    // Ends before the closing brace, so that a case can add a member or break the syntax right
    // there.
    const std::string zone = "[{\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"code\": 1";
    // The column is where reading had to stop. In "01" the 0 is a complete number, so the 1 at
    // column 9 is what was not expected. A bad escape is placed at its backslash, but a text that
    // is not closed at its opening quote, since its end is unknown. A word that is no value is
    // quoted up to where it ends, which covers curly quotes, single quotes and // comments.
    const struct
    {
        std::string content;
        const char *message;
    } cases[] = {
        {"[{\"x\" 0}]", "keys.zones:1:7: bad JSON: expected ':', not 0"},
        {"[{\"x\": 0,}]", "keys.zones:1:10: bad JSON: expected a member name in quotes, not '}'"},
        {"[{\"x\": 0 \"y\": 1}]", "keys.zones:1:10: bad JSON: expected ',' or '}', not \"y\""},
        {"[{,}]", "keys.zones:1:3: bad JSON: expected a member name in quotes or '}', not ','"},
        {"[,]", "keys.zones:1:2: bad JSON: expected a zone or ']', not ','"},
        {zone + "},\n  ]", "keys.zones:2:3: bad JSON: expected a zone, not ']'"},
        {zone + "}]]",
         "keys.zones:1:46: bad JSON: expected nothing after the closing ']', not ']'"},
        {zone + "}\n{", "keys.zones:2:1: bad JSON: expected ',' or ']', not '{'"},
        {zone + ", \"text\": \"a\x01\"}]",
         "keys.zones:1:56: bad JSON: a text holds the control character \\x01; JSON "
         "writes it as \\u0001"},
        {"[{\"x\": \"ab\n\"}]",
         "keys.zones:1:8: bad JSON: this text is not closed on "
         "its line"},
        {"[{\"x\": \"ab",
         "keys.zones:1:8: bad JSON: this text is not closed before the "
         "end of the file"},
        {"[{\"x\": \"a\\qb\"}]", "keys.zones:1:10: bad JSON: \\q is not an escape of JSON"},
        {"[{\"x\": \"a\\u12g4\"}]",
         "keys.zones:1:10: bad JSON: \\u12g4 is not an escape of JSON; \\u takes four "
         "hex digits"},
        {"[{\"x\": \"a\\ud800\\u0041\"}]",
         "keys.zones:1:10: bad JSON: \\ud800 is half of a UTF-16 surrogate pair "
         "without its other half"},
        {"[{\"x\": \"\\uDC00\"}]",
         "keys.zones:1:9: bad JSON: \\uDC00 is half of a UTF-16 surrogate pair "
         "without its other half"},
        {"[{\"x\": -}]", "keys.zones:1:8: bad JSON: \"-\" is not a JSON number"},
        {"[{\"x\": 1.e5}]", "keys.zones:1:8: bad JSON: \"1.e5\" is not a JSON number"},
        {"[{\"x\": 01}]", "keys.zones:1:9: bad JSON: expected ',' or '}', not 1"},
        {"[{\"x\": tru}]", "keys.zones:1:8: bad JSON: \"tru\" is not a JSON value"},
        {"[{\"x\": 'a'}]", "keys.zones:1:8: bad JSON: \"'a'\" is not a JSON value"},
        {"[{\xE2\x80\x9Cx\xE2\x80\x9D: 0}]",
         "keys.zones:1:3: bad JSON: \"\xE2\x80\x9Cx\xE2\x80\x9D\" is not a JSON value"},
        {"[ // zones\n]", "keys.zones:1:3: bad JSON: \"//\" is not a JSON value"},
        {"[{\"x\": \x1B[31m}]", "keys.zones:1:8: bad JSON: \"\\x1B\" is not a JSON value"},
        {"[{\"x\": " + std::string(1000000, 'z') + "}]",
         "keys.zones:1:8: bad JSON: \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...\" is not "
         "a JSON value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.substr(0, 60));
        EXPECT_EQ(errorOf(c.content), c.message);
    }
}

TEST(ZoneFile, EveryDamagedJsonFileFailsWithAShortMessageOfItsOwn)
{
    // Each prefix of a valid file, and the file with each byte replaced by a few that break
    // JSON in different ways: whatever the library stops at is told as FILE:LINE: and in this
    // program's words, without a byte that a terminal would act on.
    const std::string valid
        = "[\n  {\"x\": -3, \"y\": 2147483647, \"w\": 1, \"h\": 1, \"code\": 117, \"locked\": "
          "true, \"text\": null},\n  {\"code\": \"KBD_CCI\", \"x\": 1e0, \"text\": \"\\u0041\"}\n]";
    std::vector<std::string> damaged;
    // Starts at one character, because an empty file is valid, and stops short of the full length,
    // so the closing bracket is missing from each prefix.
    for (std::size_t i = 1; i < valid.size(); ++i)
        damaged.push_back(valid.substr(0, i));
    for (std::size_t i = 0; i < valid.size(); ++i) {
        for (const char *bytes : {"\x01", "\xFF", "}", "\"", ",", "\\", "9e999", "[[", "\x1B"}) {
            std::string copy = valid;
            // One byte goes out and up to five come in, so "9e999" in place of a digit makes a
            // number too large for a double, and "[[" opens two arrays.
            copy.replace(i, 1, bytes);
            damaged.push_back(copy);
        }
    }
    for (const auto &content : damaged) {
        SCOPED_TRACE(content);
        const std::string message = errorOf(content);
        // Looking backwards from position 0 can match just at the start, so this tests a prefix.
        // It also catches a content that was read, since "no error" does not begin this way.
        EXPECT_EQ(message.rfind("keys.zones:", 0), 0u);
        // The JSON library's own exception text must not get through to the user.
        EXPECT_EQ(message.find("json.exception"), std::string::npos);
        EXPECT_EQ(message.find("syntax error"), std::string::npos);
        EXPECT_EQ(message.find("this is not JSON as zone files take it"), std::string::npos);
        // Holds although some of the contents quoted from are not much shorter than this limit.
        EXPECT_LT(message.size(), 200u);
        EXPECT_TRUE(std::none_of(message.begin(), message.end(), [](char c) {
            // The cast matters where char is signed: a byte such as 0xC3 would be negative there
            // and count as a control character.
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
        }));
    }
}

// tvk zones names each zone's key and gives its entry text as a comment; the lines earlier
// versions printed, with the code and the text as a column, read the same.
TEST(ZoneFile, ZoneTextNamesTheKeyAndOldTextColumnsStillRead)
{
    keymap::KeyMapCells map {};
    // The two rectangles do not touch and hold different cells, so coverZones can give back
    // exactly these two, the upper one first.
    keymap::paintZones(map, {{10, 0, 5, 2, 49, false}, {0, 3, 1, 1, 117, true}});
    const std::string text = keymap::zoneText(keymap::coverZones(map, keymap::MapHeight));
    EXPECT_EQ(text,
              "10 0 5 2 KBD_esc 0  # KBD_esc          49\n"
              "0 3 1 1 117 1  # no entry in the key table\n");
    // The same two zones with the code as a number and the text as a column; just the zones are
    // compared, as the file names differ.
    const std::string old = "10 0 5 2 49 0 KBD_esc          49\n0 3 1 1 117 1 ?\n";
    EXPECT_EQ(keymap::parseZoneFile(text, "new").zones, keymap::parseZoneFile(old, "old").zones);
    // Renaming the key is the one edit a zone needs.
    std::string renamed = text;
    // Replaces the first match, which is the key; 7 is the length of KBD_esc. The comment behind
    // it still names the old key, which does no harm because comments are skipped. In the text
    // column of the old form the same edit would have been refused as a mismatch.
    renamed.replace(renamed.find("KBD_esc"), 7, "KBD_f1");
    EXPECT_EQ(keymap::parseZoneFile(renamed, "renamed").zones.front().code,
              *keymap::keyCodeByName("KBD_f1"));
}
