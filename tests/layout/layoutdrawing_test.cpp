#include "layouttestsupport.h"

#include "layout/layoutdrawing.h"

#include <gtest/gtest.h>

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
    // A cap of 32 pixels: its face is 29 pixels inside the outline (1 to 29).
    const Drawn d = draw(
        R"([[{"t": "#0000ff", "a": 0}, "A\nB\nC\n\n\n\n\n\n\nD", "A very long legend", {"w": 8}, ""]])");
    const std::uint32_t blue = rgb(0, 0, 255);
    const int size = layout::legendPixelSize(32, 3); // 14
    ASSERT_EQ(size, 14);
    // A pixel of the face is kept beside a legend narrower than the face, and above and below
    // the rows where they fit with it: not on the first cap, whose three rows fill its face.
    // Top left: ink from a pixel in from the face's left edge, at its top.
    EXPECT_NE(d.picture.Pixel(1, 1), blue);
    EXPECT_EQ(d.picture.Pixel(2, 1), blue);
    EXPECT_EQ(d.picture.Pixel(4, 14), blue);
    EXPECT_NE(d.picture.Pixel(5, 1), blue);
    // Top right: ending a pixel in from the face's right edge.
    EXPECT_EQ(d.picture.Pixel(28, 1), blue);
    EXPECT_NE(d.picture.Pixel(29, 1), blue);
    // Bottom left: resting on the face's bottom edge.
    EXPECT_EQ(d.picture.Pixel(2, 29), blue);
    // Centre: 3 pixels wide, centred on the face (between the top and bottom rows here).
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
    // A character the font lacks is an empty box, not nothing.
    EXPECT_GT(countColor(d.picture, 4 * 32, 0, 32, 32, ink), 0);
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
