#include "layouttestsupport.h"

#include "layout/layoutdrawing.h"
#include "layout/legendtable.h"

#include "keymap/keytable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using layout::rgb;

// A font whose glyphs are solid blocks three pixels wide and as high as its size, with a
// column of space after each; it has no glyph for anything beyond ASCII.
class BlockFont : public layout::LegendFont
{
public:
    int sizeFor(int wanted) override { return std::max(5, wanted); }
    layout::FontMetrics metrics(int size) override { return {size, 1}; }
    std::optional<layout::GlyphImage> glyph(char32_t c, int size) override
    {
        if (c >= 0x80)
            return std::nullopt;
        layout::GlyphImage g;
        g.width = c == U' ' ? 0 : 3;
        g.height = c == U' ' ? 0 : size;
        g.top = size;
        g.advance = 4;
        g.ink.assign(std::size_t(g.width * g.height), 1);
        return g;
    }
};

struct Drawn
{
    layout::KeyboardLayout board;
    layout::FittedLayout fitted;
    image::TBitmap picture;
};

Drawn draw(const std::string &json, std::optional<int> height = std::nullopt)
{
    Drawn d;
    d.board = layouttest::readText(json);
    d.fitted = layout::fitLayout(d.board, height, "test.json");
    BlockFont font;
    d.picture = layout::drawLayout(d.board, d.fitted, layout::bindLayout(d.board, {}), font);
    return d;
}

int countColor(const image::TBitmap &picture, int x0, int y0, int w, int h, std::uint32_t color)
{
    int count = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x)
            count += picture.Pixel(x, y) == color;
    }
    return count;
}

TEST(LayoutDrawing, CapsAreFilledOutlinedAndSeenApart)
{
    // Ten units wide: 32 pixels a unit, 32 rows.
    const Drawn d = draw(
        R"([{"backcolor": "#000080"}, [{"c": "#ff0000"}, "", {"w": 9, "c": "#00ff00"}, ""]])");
    ASSERT_EQ(d.picture.Width(), 320);
    ASSERT_EQ(d.picture.Height(), 32);
    const std::uint32_t red = rgb(255, 0, 0), darkRed = rgb(153, 0, 0), back = rgb(0, 0, 0x80);
    EXPECT_EQ(d.picture.Pixel(0, 0), darkRed); // the outline
    EXPECT_EQ(d.picture.Pixel(30, 30), darkRed);
    EXPECT_EQ(d.picture.Pixel(1, 1), red);
    EXPECT_EQ(d.picture.Pixel(29, 29), red);
    EXPECT_EQ(d.picture.Pixel(31, 5), back); // the gap on the right
    EXPECT_EQ(d.picture.Pixel(5, 31), back); // and below
    EXPECT_EQ(d.picture.Pixel(32, 0), rgb(0, 153, 0));
}

TEST(LayoutDrawing, LegendsStayInsideTheirCapsAtTheirPlaces)
{
    // A cap of 32 pixels: its face is 29 pixels inside the outline (1 to 29). The first cap's
    // legends are of size 1, 9 pixels, so that its three rows fill its face.
    const Drawn d = draw(
        R"([[{"t": "#0000ff", "a": 0, "f": 1}, "A\nB\nC\n\n\n\n\n\n\nD", {"f": 3}, "A very long legend", {"w": 8}, ""]])");
    const std::uint32_t blue = rgb(0, 0, 255);
    ASSERT_EQ(layout::legendPixelSize(32, 1), 9);
    ASSERT_EQ(layout::legendPixelSize(32, 3), 14);
    // A pixel of the face is kept beside a legend narrower than the face, and above and below
    // the rows where they fit with it: not on the first cap, whose three rows fill its face.
    // Top left: ink from a pixel in from the face's left edge, at its top.
    EXPECT_NE(d.picture.Pixel(1, 1), blue);
    EXPECT_EQ(d.picture.Pixel(2, 1), blue);
    EXPECT_EQ(d.picture.Pixel(4, 9), blue);
    EXPECT_NE(d.picture.Pixel(4, 10), blue);
    EXPECT_NE(d.picture.Pixel(5, 1), blue);
    // Top right: ending a pixel in from the face's right edge.
    EXPECT_EQ(d.picture.Pixel(28, 1), blue);
    EXPECT_NE(d.picture.Pixel(29, 1), blue);
    // Bottom left: resting on the face's bottom edge.
    EXPECT_EQ(d.picture.Pixel(2, 29), blue);
    EXPECT_NE(d.picture.Pixel(2, 20), blue);
    // Centre: 3 pixels wide, centred on the face, between the top and bottom rows.
    EXPECT_EQ(countColor(d.picture, 0, 15, 32, 1, blue), 3);
    EXPECT_EQ(countColor(d.picture, 14, 15, 3, 1, blue), 3);
    // The long legend is cut to what the face holds: "A very", five glyphs with ink, a pixel
    // in from the face's top and left edges.
    EXPECT_EQ(countColor(d.picture, 33, 1, 31, 1, blue), 0);
    EXPECT_EQ(countColor(d.picture, 33, 2, 31, 1, blue), 5 * 3);
    EXPECT_NE(d.picture.Pixel(33, 2), blue);
    EXPECT_EQ(d.picture.Pixel(34, 2), blue);
    EXPECT_EQ(countColor(d.picture, 61, 0, 3, 32, blue), 0);
}

TEST(LayoutDrawing, ALegendAsWideAsTheFaceGetsNoMarginBesideIt)
{
    // Twelve units: 26 pixels a unit from x = 4; the first cap's face is 23 pixels (5 to 27),
    // as wide as six of the block font's glyphs.
    const Drawn d = draw(R"([["AAAAAA", "AAAAA", {"w": 10}, ""]])");
    const std::uint32_t ink = rgb(0, 0, 0);
    // One row of legends: a pixel of the face above it.
    EXPECT_EQ(countColor(d.picture, 0, 1, 60, 1, ink), 0);
    EXPECT_EQ(countColor(d.picture, 5, 2, 23, 1, ink), 6 * 3);
    EXPECT_EQ(d.picture.Pixel(5, 2), ink);
    EXPECT_EQ(d.picture.Pixel(27, 2), ink);
    // Five glyphs leave room for a pixel beside them.
    EXPECT_NE(d.picture.Pixel(31, 2), ink);
    EXPECT_EQ(d.picture.Pixel(32, 2), ink);
}

TEST(LayoutDrawing, LegendsAreShortenedToTheirUsualAbbreviation)
{
    const auto width = [](const std::u32string &text) { return int(text.size()) * 4 - 1; };
    EXPECT_EQ(layout::fitLegend("Backspace", 40, width), U"Backspace");
    EXPECT_EQ(layout::fitLegend("Backspace", 30, width), U"Bksp");
    EXPECT_EQ(layout::fitLegend("Page Up", 20, width), U"PgUp");
    EXPECT_EQ(layout::fitLegend("Page Up", 10, width), U"PU");
    EXPECT_EQ(layout::fitLegend("Launch", 12, width), U"Lau");
    EXPECT_EQ(layout::fitLegend("&larr;", 12, width), U"\u2190");
    EXPECT_EQ(layout::fitLegend("W", 2, width), U"");
}

TEST(LayoutDrawing, ArrowsAreDrawnWhateverTheFontLacks)
{
    // The block font has no arrows; each comes out as its own shape, pointing its way.
    const Drawn d = draw(R"([[{"a": 7}, "↑", "↓", "←", "→", "é", {"w": 5}, ""]])");
    const std::uint32_t ink = rgb(0, 0, 0);
    const auto inkRows = [&](int key) {
        std::vector<int> widths;
        for (int y = 0; y < 32; ++y) {
            const int w = countColor(d.picture, key * 32, y, 32, 1, ink);
            if (w)
                widths.push_back(w);
        }
        return widths;
    };
    const std::vector<int> up = inkRows(0), down = inkRows(1);
    ASSERT_GE(up.size(), 5u);
    EXPECT_EQ(up.front(), 1); // the point on top
    EXPECT_GT(up[up.size() / 2 - 1], up.back()); // the head wider than the shaft
    EXPECT_EQ(std::vector<int>(down.rbegin(), down.rend()), up);
    const std::vector<int> left = inkRows(2), right = inkRows(3);
    EXPECT_EQ(left, right);
    EXPECT_EQ(left[left.size() / 2], int(up.size())); // the shaft runs across
    // A character the font lacks, and that has no shape of its own, is left out.
    EXPECT_EQ(countColor(d.picture, 4 * 32, 0, 32, 32, ink), 0);
}

TEST(LayoutDrawing, DecalsHaveNoCapGhostsAreFaded)
{
    const Drawn d = draw(
        R"([{"backcolor": "#ffffff"}, [{"d": true, "a": 7}, "X", {"g": true, "c": "#000000"}, "", {"g": false, "w": 8}, ""]])");
    const std::uint32_t white = rgb(255, 255, 255);
    EXPECT_EQ(d.picture.Pixel(0, 0), white); // no outline
    EXPECT_EQ(d.picture.Pixel(2, 2), white);
    EXPECT_GT(countColor(d.picture, 0, 0, 32, 32, rgb(0, 0, 0)), 0); // its legend
    EXPECT_EQ(d.picture.Pixel(40, 10), rgb(166, 166, 166)); // black, faded toward white
}

} // namespace

namespace {

// The ink of each key's face as offsets from the cap's corner, in the layout's order.
std::vector<std::vector<std::pair<int, int>>> inkOfKeys(const Drawn &d, std::uint32_t ink)
{
    std::vector<std::vector<std::pair<int, int>>> keys;
    for (const layout::FittedKey &key : d.fitted.keys) {
        std::vector<std::pair<int, int>> offsets;
        const layout::PixelRect &r = key.rects.front();
        for (int y = r.y; y < r.y + r.h; ++y) {
            for (int x = r.x; x < r.x + r.w; ++x) {
                if (d.picture.Pixel(x, y) == ink)
                    offsets.emplace_back(x - r.x, y - r.y);
            }
        }
        keys.push_back(std::move(offsets));
    }
    return keys;
}

TEST(LayoutDrawing, SymbolsAndCharacterReferencesBindAndDraw)
{
    struct Case
    {
        const char *legend;
        const char *shown; // as displayText gives it
        const char *entry; // the key bound, alone on its board
    };
    const Case cases[] = {
        {"\xE2\x87\xA7", "\xE2\x87\xA7", "KBD_leftshift"}, // ⇧
        {"\xE2\x8C\xAB", "\xE2\x8C\xAB", "KBD_backspace"}, // ⌫
        {"\xE2\x8F\x8E", "\xE2\x8F\x8E", "KBD_enter"}, // ⏎
        {"\xE2\x86\xB5", "\xE2\x86\xB5", "KBD_enter"}, // ↵
        {"\xE2\x87\xA5", "\xE2\x87\xA5", "KBD_tab"}, // ⇥
        {"\xE2\x8E\x8B", "\xE2\x8E\x8B", "KBD_esc"}, // ⎋
        {"\xE2\x8C\xA5", "\xE2\x8C\xA5", "KBD_leftalt"}, // ⌥
        {"\xE2\x8C\x83", "\xE2\x8C\x83", "KBD_leftctrl"}, // ⌃
        {"\xE2\x87\xAA", "\xE2\x87\xAA", "KBD_capslock"}, // ⇪
        {"\xE2\x87\x9E", "\xE2\x87\x9E", "KBD_pageup"}, // ⇞
        {"\xE2\x87\x9F", "\xE2\x87\x9F", "KBD_pagedown"}, // ⇟
        {"\xE2\x8C\xA6", "\xE2\x8C\xA6", "KBD_delete"}, // ⌦
        {"\xE2\x86\x91", "\xE2\x86\x91", "KBD_up"}, // ↑
        {"&uarr;", "\xE2\x86\x91", "KBD_up"},
        {"&dArr;", "\xE2\x87\x93", "KBD_down"},
        {"&larr;", "\xE2\x86\x90", "KBD_left"},
        {"&rArr;", "\xE2\x87\x92", "KBD_right"},
        {"&crarr;", "\xE2\x86\xB5", "KBD_enter"},
        {"&#8679;", "\xE2\x87\xA7", "KBD_leftshift"},
        {"&#x232B;", "\xE2\x8C\xAB", "KBD_backspace"},
        {"&#X2326;", "\xE2\x8C\xA6", "KBD_delete"},
        {"&rarrb;", "\xE2\x87\xA5", "KBD_tab"},
        {"Caps&nbsp;Lock", "Caps Lock", "KBD_capslock"},
        {"&lt;b&gt;", "<b>", "None"},
        {"&amp;", "&", "None"},
        {"&eacute;", "\xC3\xA9", "None"},
        {"&Eacute;", "\xC3\x89", "None"},
        {"&bogus;", "&bogus;", "None"},
        {"&#0;", "\xEF\xBF\xBD", "None"},
        {"Fn &", "Fn &", "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(layout::displayText(c.legend), c.shown);
        std::string json = "[[\"";
        for (const char *p = c.legend; *p; ++p)
            json += *p == '"' ? std::string("\\\"") : std::string(1, *p);
        const auto board = layouttest::readText(json + "\"]]");
        EXPECT_EQ(keymap::keyName(layout::bindLayout(board, {}).keys[0].code), c.entry);
    }
}

TEST(LayoutDrawing, KeyboardSymbolsTheFontLacksAreDrawnAsShapesOthersNotedOnce)
{
    // The block font has nothing beyond ASCII: each symbol is a shape of its own, and no two
    // alike.
    const char *symbols[] = {
        "\xE2\x87\xA7", "\xE2\x8C\xAB", "\xE2\x8F\x8E", "\xE2\x87\xA5", "\xE2\x8E\x8B",
        "\xE2\x8C\xA5", "\xE2\x8C\x83", "\xE2\x87\xAA", "\xE2\x87\x9E", "\xE2\x87\x9F",
        "\xE2\x8C\xA6", "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x90", "\xE2\x86\x92",
    };
    std::string row;
    for (const char *symbol : symbols)
        row += std::string(row.empty() ? "" : ", ") + "\"" + symbol + "\"";
    const Drawn d = draw("[[{\"a\": 7}, " + row + "]]");
    const auto ink = inkOfKeys(d, rgb(0, 0, 0));
    std::set<std::vector<std::pair<int, int>>> shapes;
    for (std::size_t i = 0; i < std::size(symbols); ++i) {
        SCOPED_TRACE(symbols[i]);
        EXPECT_GE(ink[i].size(), 5u);
        EXPECT_TRUE(shapes.insert(ink[i]).second) << "drawn like another";
    }

    // A character with neither a glyph nor a shape is left out and noted once.
    const auto board = layouttest::readText("[[\"\xE2\x8C\x98\", \"\xE2\x8C\x98 Q\", \"Q\"]]");
    const auto fitted = layout::fitLayout(board, std::nullopt, "t.json");
    BlockFont font;
    std::vector<std::string> notes;
    const image::TBitmap picture
        = layout::drawLayout(board, fitted, layout::bindLayout(board, {}), font, &notes);
    EXPECT_EQ(notes,
              (std::vector<std::string> {
                  "note: the font cannot draw \xE2\x8C\x98 (U+2318); left out of the legends"}));
    EXPECT_EQ(countColor(picture, 0, 0, 106, 106, rgb(0, 0, 0)), 0);
    EXPECT_GT(countColor(picture, 106, 0, 106, 106, rgb(0, 0, 0)), 0);
}

TEST(LayoutDrawing, LongLegendsWrapAtAWordBeforeTheyAreCut)
{
    // Eight units: 40 pixels a unit, faces 37 x 37, legends of 17 pixels (two lines fit); the
    // block font draws a glyph 3 pixels wide and 4 apart at every size.
    const Drawn d = draw(R"([["Page Up", "Scroll Lock", "Backspaces", {"w": 5}, ""]])");
    ASSERT_EQ(d.fitted.unitPixels, 40);
    const auto inkRows = [&](int key) {
        std::vector<int> rows;
        for (int y = 0; y < 40; ++y) {
            if (countColor(d.picture, key * 40, y, 40, 1, rgb(0, 0, 0)))
                rows.push_back(y);
        }
        return rows;
    };
    EXPECT_EQ(inkRows(0).size(), 17u); // 27 pixels wide: one line
    EXPECT_EQ(inkRows(1).size(), 34u); // 43 wide: "Scroll" over "Lock"
    // One word too long for a line, with no abbreviation: cut to the 9 glyphs that fit.
    EXPECT_EQ(inkRows(2).size(), 17u);
    EXPECT_EQ(countColor(d.picture, 80, inkRows(2).front(), 40, 1, rgb(0, 0, 0)), 9 * 3);
}

TEST(LayoutDrawing, FrontLegendsPairsAndTwinsGiveWayInTurn)
{
    // 16 units: 20 pixels a unit, faces 17 x 17; legends of 9 pixels, or 8 where two rows
    // must fit.
    const Drawn d = draw(R"([["!\n1", "!\n1\n\n\nF1", {"a": 0}, "Q\n\n\n\nP", {"a": 4, "w": 1.25},
                             "Shift", {"x": 1}, "Shift", {"w": 9.75}, ""]])",
                         20);
    ASSERT_EQ(d.fitted.unitPixels, 20);
    const auto ink = inkOfKeys(d, rgb(0, 0, 0));
    // The pair fits on two lines; with a front legend as well, the front one is dropped, never
    // printed over the others.
    EXPECT_FALSE(ink[0].empty());
    EXPECT_EQ(ink[0], ink[1]);
    // A front legend below a top one alone gets a line of its own, at the bottom.
    int lowest = 0;
    for (const auto &[x, y] : ink[2])
        lowest = std::max(lowest, y);
    EXPECT_EQ(lowest, 17);
    // The two Shifts read alike: "Shift" would fit the wider one only.
    EXPECT_EQ(ink[3], ink[4]);
    // On a face too low for two rows, a pair keeps the legend typed without Shift.
    const Drawn low = draw(R"([["!\n1", "1", {"w": 8}, ""]])", 10);
    const auto lowInk = inkOfKeys(low, rgb(0, 0, 0));
    ASSERT_FALSE(lowInk[0].empty());
    EXPECT_EQ(lowInk[0].size(), lowInk[1].size()); // the "1" alone, one glyph
}

// A font whose glyphs tell characters apart: a 3-pixel column pattern made from the code.
class PatternFont : public layout::LegendFont
{
public:
    int sizeFor(int wanted) override { return std::max(5, wanted); }
    layout::FontMetrics metrics(int size) override { return {size, 1}; }
    std::optional<layout::GlyphImage> glyph(char32_t c, int size) override
    {
        layout::GlyphImage g;
        g.width = 3;
        g.height = size;
        g.top = size;
        g.advance = 4;
        g.ink.assign(std::size_t(g.width * g.height), 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < 3; ++x)
                g.ink[std::size_t(y * 3 + x)] = y == 0 || ((c * 7 + unsigned(y * 3 + x)) % 5 == 0);
        return g;
    }
};

TEST(LayoutDrawing, KeysLabelledApartAreNeverDrawnAlike)
{
    // Faces 7 pixels wide hold two glyphs: cut to that, "F10" would read as "F1"; it keeps
    // its end instead. Keys labelled alike stay alike.
    const auto board
        = layouttest::readText(R"([["F1", "F10", "F11", "F12", "F10", {"w": 19}, ""]])");
    const auto fitted = layout::fitLayout(board, 10, "t.json");
    ASSERT_EQ(fitted.unitPixels, 10);
    PatternFont font;
    Drawn d {board, fitted, layout::drawLayout(board, fitted, layout::bindLayout(board, {}), font)};
    const auto ink = inkOfKeys(d, rgb(0, 0, 0));
    for (std::size_t a = 0; a < 4; ++a) {
        EXPECT_FALSE(ink[a].empty());
        for (std::size_t b = a + 1; b < 4; ++b)
            EXPECT_NE(ink[a], ink[b]) << a << " and " << b;
    }
    EXPECT_EQ(ink[1], ink[4]);
}

} // namespace
