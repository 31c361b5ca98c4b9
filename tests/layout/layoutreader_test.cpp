/*
 * Checks how layout text becomes a KeyboardLayout: where the keys and legends land, how long a
 * property lasts, and which words a bad input is refused with. The reader moves a pen along each
 * row; property objects change its place or the look of the keys that follow, and strings place
 * keys. Tests that need only the board go through layouttest::readText, while those that check
 * notes or messages call layout::readLayout with a file name, which starts each message. Errors
 * are compared whole, so changing any wording or column count in the reader breaks them.
 */
#include "layouttestsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layout::LayoutError;
using layout::UnitRect;

TEST(LayoutReader, PlacesKeysAsTheRowsAndPropertiesSay)
{
    const layout::KeyboardLayout board = layouttest::readText(R"([
        {"backcolor": "#102030", "name": "ignored"},
        ["A", {"x": 0.5, "w": 1.5}, "B", "C"],
        [{"y": 0.25}, "D", {"x": 0.25, "w": 1.25, "h": 2, "w2": 1.5, "h2": 1, "x2": -0.25}, "Enter"],
        ["E"]
    ])");
    EXPECT_EQ(board.background, layout::rgb(0x10, 0x20, 0x30));
    const std::vector<UnitRect> rects = {
        {0, 0, 1, 1},    {1.5, 0, 1.5, 1},      {3, 0, 1, 1}, // w holds for the next key only
        {0, 1.25, 1, 1}, {1.25, 1.25, 1.25, 2}, //
        {0, 2.25, 1, 1}, // y moved the rows after it too
    };
    // Has to be an ASSERT: the loop below indexes the keys by the expected list and would run past
    // the end of a shorter board.
    ASSERT_EQ(board.keys.size(), rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i)
        EXPECT_EQ(board.keys[i].rect, rects[i]) << i;
    EXPECT_TRUE(board.keys[4].hasSecondRect);
    // x2 counts from the key's own corner, so 1.25 - 0.25 is 1. E's row still starts only one unit
    // below this one, at 2.25, although Enter is two units high.
    EXPECT_EQ(board.keys[4].secondRect, (UnitRect {1, 1.25, 1.5, 1}));
    EXPECT_FALSE(board.keys[3].hasSecondRect);
    // Both numbers count from 1, as the messages show them. The metadata object is not counted as
    // a row, nor a property object as a key.
    EXPECT_EQ(board.keys[4].row, 2);
    EXPECT_EQ(board.keys[4].indexInRow, 2);
}

// The alignment is a sum of flags: 1 centres across, 2 centres up and down, 4 centres the front
// legends. A centred direction has a single place, so the legends for its other places have
// nowhere to go and give -1: with 1, index 2 would be the right column.
TEST(LayoutReader, LegendsGoWhereTheAlignmentPutsThem)
{
    // Index 0 is the top-left legend unless the flags centre it; the stored order is top
    // left, bottom left, top right, bottom right, front left, front right, centre left, centre
    // right, top centre, centre, bottom centre, front centre.
    struct Case
    {
        int alignment;
        int index;
        int position;
    };
    const Case cases[] = {
        {0, 0, layout::TopLeft},
        {0, 1, layout::BottomLeft},
        {0, 2, layout::TopRight},
        {0, 9, layout::Center},
        {0, 11, layout::FrontCenter},
        {4, 4, layout::FrontCenter},
        {4, 5, -1},
        {1, 0, layout::TopCenter},
        {1, 2, -1},
        {2, 0, layout::CenterLeft},
        {3, 0, layout::Center},
        {7, 0, layout::Center},
        {7, 4, layout::FrontCenter},
        {7, 1, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(layout::legendPosition(c.alignment, c.index), c.position)
            << "a " << c.alignment << ", index " << c.index;

    // The second key covers both halves of 7: index 0 goes to the centre and index 4, after four
    // line breaks, to the front centre. The first key sets no alignment, and its two legends stay
    // on the left, one above the other.
    const auto board = layouttest::readText(R"([["!\n1", {"a": 7}, "Q\n\n\n\nKBD_q"]])");
    EXPECT_EQ(board.keys[0].legends[layout::TopLeft], "!");
    EXPECT_EQ(board.keys[0].legends[layout::BottomLeft], "1");
    EXPECT_EQ(board.keys[1].legends[layout::Center], "Q");
    EXPECT_EQ(board.keys[1].legends[layout::FrontCenter], "KBD_q");
}

// The first object's t has an empty second line, so it colours indexes 0 and 2 only, which are top
// left and top right at this alignment.
TEST(LayoutReader, ColoursAndSizesLastUntilChangedDecalsOnlyForTheNextKey)
{
    const auto board = layouttest::readText(R"([
        [{"c": "#f00", "t": "#00ff00\n\n#0000ff", "f": 5, "d": true}, "A\n\nB", "C",
         {"g": true, "fa": [0, 2]}, "D\nE", {"f2": 4, "c": "#ABCDEF"}, "F\nG"]
    ])");
    ASSERT_EQ(board.keys.size(), 4u);
    const auto &a = board.keys[0], &c = board.keys[1], &d = board.keys[2], &f = board.keys[3];
    // Each digit of the short form is doubled, so #f00 reads as #ff0000.
    EXPECT_EQ(a.capColor, layout::rgb(0xFF, 0, 0));
    EXPECT_EQ(c.capColor, layout::rgb(0xFF, 0, 0));
    EXPECT_EQ(f.capColor, layout::rgb(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(a.legendColors[layout::TopLeft], layout::rgb(0, 0xFF, 0));
    EXPECT_EQ(a.legendColors[layout::TopRight], layout::rgb(0, 0, 0xFF));
    EXPECT_EQ(a.legendSizes[layout::TopLeft], 5);
    EXPECT_TRUE(a.decal);
    // d was set for A alone and is gone by the next key, whereas c and g carry on.
    EXPECT_FALSE(c.decal);
    EXPECT_FALSE(c.ghost);
    EXPECT_TRUE(d.ghost);
    EXPECT_TRUE(f.ghost); // a ghost stays one until told otherwise
    EXPECT_EQ(d.legendSizes[layout::TopLeft], 5); // 0 in fa: the default size
    EXPECT_EQ(d.legendSizes[layout::BottomLeft], 2);
    EXPECT_EQ(f.legendSizes[layout::TopLeft], 5);
    // f2 changes the legends after the first, so F keeps the 5 set by f while G takes 4 in place
    // of the 2 that fa gave.
    EXPECT_EQ(f.legendSizes[layout::BottomLeft], 4);
}

TEST(LayoutReader, UnknownPropertiesAreNotedOnceKnownOnesIgnoredQuietly)
{
    const auto reading = layout::readLayout(
        R"([[{"zz": 1, "n": true, "p": "DSA"}, "A", {"zz": 2, "yy": 0, "sm": "cherry"}, "B"]])",
        "board.json");
    // Notes come in the order the names are first met. The second zz adds nothing, even with
    // another value, and n, p and sm are passed over without a note.
    EXPECT_EQ(reading.notes,
              (std::vector<std::string> {
                  "board.json: note: the property \"zz\" is not known; it is ignored",
                  "board.json: note: the property \"yy\" is not known; it is ignored",
              }));
    EXPECT_EQ(reading.layout.keys.size(), 2u);
}

TEST(LayoutReader, MalformedInputFailsNamingTheRowAndKey)
{
    struct Case
    {
        const char *json;
        const char *message;
    };
    // A key is named by its first legend that is not empty, as in "\nEsc", and by its number if it
    // has none. A faulty property is reported against the key that follows it. In "[{}, {}]" the
    // first object is taken as metadata, so the second counts as row 1. The overflow cases add
    // 1e308 twice: each value fits a double, whose limit is about 1.8e308, but their sum does not.
    const Case cases[] = {
        {"[[\"A\"", "board.json:1:6: bad JSON: expected ',' or ']', not the end of the file"},
        // Lines and columns as an editor shows them: a column counts characters.
        {"[\n [\"é\" \"A\"]]", "board.json:2:7: bad JSON: expected ',' or ']', not the text \"A\""},
        {"[[{\"x\": 1e999}, \"A\"]]",
         "board.json:1:9: bad JSON: the number \"1e999\" is beyond what a number can hold"},
        {"{\"rows\": []}", "board.json: an object, not a keyboard layout (an array of rows)"},
        {"[[\"A\"], 5]", "board.json: row 2 is a number, not an array of keys"},
        {"[{}, {}]", "board.json: row 1 is an object, not an array of keys"},
        {"[[\"A\", 5]]", "board.json: row 1, key 2: a number where a key's legends belong"},
        {"[[\"A\"], [{\"w\": \"2\"}, \"Tab\"]]",
         "board.json: row 2, key \"Tab\": w is a string, not a number"},
        {"[[{\"w\": 0}, \"Tab\"]]", "board.json: row 1, key \"Tab\": w is 0, not a size above 0"},
        {"[[{\"c\": \"red\"}, \"\\nEsc\"]]",
         "board.json: row 1, key \"Esc\": c \"red\" is not a colour (#rrggbb)"},
        {"[[{\"c\": 5}, \"\"]]", "board.json: row 1, key 1: c is a number, not a string"},
        {"[[{\"a\": 9}, \"A\"]]",
         "board.json: row 1, key \"A\": a is 9, not an alignment from 0 to 7"},
        {"[{\"backcolor\": 3}]", "board.json: the metadata's backcolor is not a colour (#rrggbb)"},
        // Offsets that add up beyond a double.
        {"[[{\"y\": 1e308}, {\"y\": 1e308}, \"A\"]]",
         "board.json: row 1, key \"A\": y moves the key beyond any size a layout can have"},
        {"[[{\"w\": 1e308}, \"A\", {\"w\": 1e308}, \"B\"]]",
         "board.json: row 1, key \"B\": the row runs beyond any size a layout can have"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            layout::readLayout(c.json, "board.json");
            ADD_FAILURE() << "read";
        } catch (const LayoutError &error) {
            // The whole text is compared, so the place, the key's name and the wording are all
            // fixed here.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(LayoutReader, RotationAtZeroIsNoRotation)
{
    const auto board = layouttest::readText(R"([[{"r": 0, "rx": 0, "ry": 0}, "A"]])");
    EXPECT_EQ(board.keys.size(), 1u);
}

} // namespace

namespace {

// What a layout comes to, as a test compares two: the background and each key's place and
// legends.
std::string summary(const layout::KeyboardLayout &board)
{
    // Anything left out of this text cannot make two boards differ: colours of keys, sizes and
    // rotation are not compared.
    std::string text = std::to_string(board.background);
    for (const layout::LayoutKey &key : board.keys) {
        // std::to_string writes six decimals, so places that differ by less than about a millionth
        // look the same.
        text += "\n" + std::to_string(key.rect.x) + " " + std::to_string(key.rect.y) + " "
            + std::to_string(key.rect.w) + " " + std::to_string(key.rect.h);
        // An empty legend adds its bar too, so the same words at other positions give a different
        // summary.
        for (const std::string &legend : key.legends)
            text += "|" + legend;
    }
    return text;
}

TEST(LayoutReader, TheRawDataBoxReadsAsTheDownloadedFile)
{
    // In this raw literal \n is a backslash and an n, an escape for the JSON reader to resolve.
    // The ordinary literals below write it as \\n, and their plain \n is a real line break between
    // rows.
    const std::string downloaded = R"([{"name": "x", "backcolor": "#102030"},
        ["Esc", {"x": 1}, "F1\nF13"], [{"w": 2}, "Enter", "A"]])";
    const char *raw[] = {
        // The Raw data box: no outer brackets, names unquoted.
        "{name: \"x\", backcolor: \"#102030\"},\n[\"Esc\", {x: 1}, \"F1\\nF13\"],\n"
        "[{w: 2}, \"Enter\", \"A\"]",
        // Single quotes, a comma after the last row, a byte order mark.
        "\xEF\xBB\xBF{name: 'x', backcolor: '#102030'}, ['Esc', {x: 1}, 'F1\\nF13'], "
        "[{w: 2}, 'Enter', 'A',],",
        // The downloaded form with its names unquoted.
        "[{name: \"x\", backcolor: \"#102030\"}, [\"Esc\", {x: 1}, \"F1\\nF13\"], "
        "[{w: 2}, \"Enter\", \"A\"]]",
    };
    // The downloaded form is the yardstick: each variant must give the same background, key places
    // and legends.
    const std::string expected = summary(layouttest::readText(downloaded));
    for (const char *text : raw) {
        SCOPED_TRACE(text);
        EXPECT_EQ(summary(layouttest::readText(text)), expected);
    }
    // A board of one row: the row alone.
    EXPECT_EQ(summary(layouttest::readText(R"(["Esc", {x: 1}, 'F1'])")),
              summary(layouttest::readText(R"([["Esc", {"x": 1}, "F1"]])")));
}

TEST(LayoutReader, SyntaxErrorsSayWhereAndWhatInOurWords)
{
    struct Case
    {
        // A std::string, not a const char pointer, because the UTF-16 cases contain zero bytes;
        // they are built with an explicit length of 6, or the text would stop at the first zero.
        std::string text;
        const char *message;
    };
    // The column is where the trouble starts. An unclosed text is reported at its opening quote, a
    // bad escape at its backslash, and a missing end one past the last character: nine characters
    // give column 10. The curly-quote literals are split before the A because a hex escape would
    // otherwise take that letter as another digit.
    const Case cases[] = {
        {"[\"A\", \"B\"",
         "board.json:1:10: bad JSON: expected ',' or ']', not the end of the file"},
        {"[[\"A\"]\n  // the keys\n]",
         "board.json:2:3: bad JSON: JSON has no comments; take the comment out"},
        {"[[\"A\" /* a key */]]",
         "board.json:1:7: bad JSON: JSON has no comments; take the comment out"},
        {std::string("\xFF\xFE[\0[\0", 6),
         "board.json:1:1: bad JSON: the file is in UTF-16; save it as UTF-8"},
        {std::string("[\0[\0\"\0", 6),
         "board.json:1:1: bad JSON: the file is in UTF-16; save it as UTF-8"},
        {"", "board.json:1:1: bad JSON: the file is empty; a layout is an array of rows"},
        {"[[{w 2}, \"A\"]]",
         "board.json:1:6: bad JSON: expected ':' after the property's name, not \"2\""},
        {"[[{\"w\": 2,, }, \"A\"]]",
         "board.json:1:11: bad JSON: expected a property's name or '}', not ','"},
        {"[[{\"w\": 2 \"h\": 1}, \"A\"]]",
         "board.json:1:11: bad JSON: expected ',' or '}', not the text \"h\""},
        {"[[\"A\", tru]]", "board.json:1:8: bad JSON: \"tru\" is not a JSON value"},
        {"[[\"A\", , \"B\"]]", "board.json:1:8: bad JSON: expected a value, not ','"},
        {"[[\"A\nB\"]]",
         "board.json:1:3: bad JSON: this text is not closed on its line; a line break in a "
         "legend is written \\n"},
        {"[[\"A]]", "board.json:1:3: bad JSON: this text is not closed before the end of the file"},
        {"[[\"\\q\"]]", "board.json:1:4: bad JSON: \"\\q\" is not an escape of JSON"},
        {"[[\"\\ud800\"]]",
         "board.json:1:4: bad JSON: \\ud800 is half of a UTF-16 surrogate pair without its "
         "other half"},
        {"[[\"A\xFF\"]]",
         "board.json:1:5: bad JSON: this text is not UTF-8; save the file as UTF-8"},
        {"[[\xE2\x80\x9C"
         "A\xE2\x80\x9D]]",
         "board.json:1:3: bad JSON: \"\xE2\x80\x9C"
         "A\xE2\x80\x9D\" is in curly quotes; JSON takes "
         "straight ones (\")"},
        {"[[{\"x\": 01}, \"A\"]]", "board.json:1:9: bad JSON: \"01\" is not a JSON number"},
        {"[[{\"x\": .5}, \"A\"]]", "board.json:1:9: bad JSON: \".5\" is not a JSON number"},
        {"[[{\"x\": 1e999}, \"A\"]]",
         "board.json:1:9: bad JSON: the number \"1e999\" is beyond what a number can hold"},
        {"[[\"A\"]] [[\"B\"]]",
         "board.json:1:9: bad JSON: expected ',' between rows or the end of the layout, not '['"},
        {std::string(70, '['),
         "board.json:1:66: bad JSON: the layout is nested deeper than 64 arrays and objects"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Passes the std::string itself, so the zero bytes and the length reach the reader.
            layout::readLayout(c.text, "board.json");
            ADD_FAILURE() << "read";
        } catch (const LayoutError &error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // A number too small to tell from 0 is 0.
    EXPECT_EQ(layouttest::readText(R"([[{"x": 1e-999}, "A"]])").keys[0].rect.x, 0);
}

} // namespace

namespace {

// The key's rect stays as it was before turning; the angle and the centre are kept beside it. That
// is why the places below are plain pen positions.
TEST(LayoutReader, RotationFollowsTheEditor)
{
    // r turns the keys after it about (rx, ry); rx and ry also take the pen there (rx with
    // the last ry, ry with the last rx), and each row after starts again at rx. Without r they
    // move the pen and turn nothing.
    const auto board = layouttest::readText(R"([
        ["A", {"r": 30, "rx": 2, "ry": 1}, "B", {"y": 0.5, "x": 0.5}, "C"],
        ["D"],
        [{"r": 0, "rx": 1}, "E"],
        [{"ry": 6}, "F"]
    ])");
    struct Expected
    {
        UnitRect rect;
        double rotation, rx, ry;
    };
    // B starts at (2, 1), where rx and ry took the pen. C adds 0.5 both ways to the pen at (3, 1).
    // D begins a row at rx, one below C's 1.5, so 2.5. E goes to the new rx with the old ry, and F
    // to the new ry with the old rx.
    const Expected expected[] = {
        {{0, 0, 1, 1}, 0, 0, 0},    {{2, 1, 1, 1}, 30, 2, 1}, {{3.5, 1.5, 1, 1}, 30, 2, 1},
        {{2, 2.5, 1, 1}, 30, 2, 1}, {{1, 1, 1, 1}, 0, 1, 1},  {{1, 6, 1, 1}, 0, 1, 6},
    };
    ASSERT_EQ(board.keys.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(board.keys[i].rect, expected[i].rect);
        EXPECT_EQ(board.keys[i].rotation, expected[i].rotation);
        // The centre is compared only for keys that are turned, so the centres listed for E and F
        // are not checked.
        if (expected[i].rotation != 0) {
            EXPECT_EQ(board.keys[i].rotationX, expected[i].rx);
            EXPECT_EQ(board.keys[i].rotationY, expected[i].ry);
        }
    }
    // {"rx": 1} alone turns nothing.
    const auto moved = layouttest::readText(R"([["A", {"rx": 1}, "B"]])");
    EXPECT_EQ(moved.keys[1].rotation, 0);
    // rx sets the pen to 1 and adds nothing to it; a step of 1 from the end of A would have given
    // 2.
    EXPECT_EQ(moved.keys[1].rect, (UnitRect {1, 0, 1, 1}));
    // A key turned a quarter is upright, its box turned with it.
    const auto quarter = layouttest::readText(R"([[{"r": 90, "rx": 1, "ry": 0, "w": 2}, "A"]])");
    // The key covers 1 to 3 across and 0 to 1 down. A quarter turn clockwise about (1, 0) swings
    // its length downward and its height to the left, giving 0 to 1 across and 0 to 2 down.
    EXPECT_EQ(layout::boundingBox(quarter.keys[0]), (UnitRect {0, 0, 1, 2}));
}

} // namespace
