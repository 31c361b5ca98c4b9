/*
 * Draws keyboard symbols pixel by pixel into small one-bit images and hands them out as glyphs.
 * Each symbol is built once in one direction, mostly from an upward arrow or a few straight lines,
 * and its relatives come from turning, mirroring or flipping that drawing. Sizes derive from the
 * capitals' height and are kept odd so that a shaft or a tip has a middle column. The last step
 * copies the drawing into a glyph and places it against the baseline.
 */
#include "legendshapes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace layout {

namespace {

// A small one-bit drawing, turned into a glyph at the end.
struct Shape
{
    int width;
    int height;
    std::vector<std::uint8_t> ink;

    Shape(int w, int h)
        : width(w)
        , height(h)
        , ink(std::size_t(w * h), 0)
    { }

    void set(int x, int y)
    {
        // Points outside are dropped, so symbols may draw past their edge on purpose, as the head
        // of the Enter arrow does.
        if (x >= 0 && y >= 0 && x < width && y < height)
            ink[std::size_t(y * width + x)] = 1;
    }
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[std::size_t(y * width + x)];
    }
    void line(int x0, int y0, int x1, int y1)
    {
        // Bresenham's line with dy kept negative, so one error term serves all directions. Both
        // ends are drawn, and a line whose ends are equal sets one pixel.
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            set(x0, y0);
            if (x0 == x1 && y0 == y1)
                return;
            const int e2 = 2 * error;
            if (e2 >= dy)
                error += dy, x0 += sx;
            if (e2 <= dx)
                error += dx, y0 += sy;
        }
    }
    // Only the edge of what is drawn: the pixels beside an empty one.
    Shape outline() const
    {
        Shape edge(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Outside the drawing counts as empty, so ink touching the border is edge too and
                // the outline stays closed there.
                if (at(x, y) && (!at(x - 1, y) || !at(x + 1, y) || !at(x, y - 1) || !at(x, y + 1)))
                    edge.set(x, y);
            }
        }
        return edge;
    }
    Shape mirrored() const
    {
        Shape m(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    m.set(width - 1 - x, y);
        return m;
    }
    Shape flipped() const
    {
        Shape m(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    m.set(x, height - 1 - y);
        return m;
    }
    // Turned a quarter clockwise.
    Shape turned() const
    {
        Shape m(height, width);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    m.set(height - 1 - y, x);
        // The top row lands in the last column, so the tip of an upward arrow ends up pointing
        // right.
        return m;
    }
    // `other` placed below this one, `gap` rows apart, both centred.
    Shape above(const Shape &other, int gap) const
    {
        Shape m(std::max(width, other.width), height + gap + other.height);
        // The halves round down: when the widths differ by an odd number, the narrower drawing
        // sits one pixel nearer the left.
        const int a = (m.width - width) / 2, b = (m.width - other.width) / 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y))
                    m.set(x + a, y);
        for (int y = 0; y < other.height; ++y)
            for (int x = 0; x < other.width; ++x)
                if (other.at(x, y))
                    m.set(x + b, y + height + gap);
        return m;
    }
};

// The odd width of a symbol as high as `size`, at least 3.
int oddUpTo(int size)
{
    // 10 gives 9, 9 stays 9, and 2 gives 3.
    return std::max(3, size % 2 ? size : size - 1);
}

// An arrow pointing up, `length` long: a head as wide as `span` and a shaft `shaft` wide.
Shape upArrow(int span, int length, int shaft)
{
    Shape s(span, length);
    // With a span of 7 the middle is column 3 and the head takes four rows, 1, 3, 5 and 7 pixels
    // wide. Below it a shaft of 1 fills column 3 and a shaft of 5 fills columns 1 to 5. An even
    // span would put the tip off centre.
    const int middle = span / 2;
    const int head = middle + 1;
    for (int y = 0; y < length; ++y) {
        for (int x = 0; x < span; ++x) {
            const bool inHead = y < head && std::abs(x - middle) <= y;
            const bool inShaft = y >= head && std::abs(x - middle) <= shaft / 2;
            if (inHead || inShaft)
                s.set(x, y);
        }
    }
    return s;
}

Shape bar(int width)
{
    Shape s(width, 1);
    for (int x = 0; x < width; ++x)
        s.set(x, 0);
    return s;
}

} // namespace

bool isArrow(char32_t c)
{
    return c >= U'\u2190' && c <= U'\u2193';
}

std::optional<GlyphImage> symbolShape(char32_t c, int ascent, bool compact)
{
    // For an ascent of 7 the full shape has a span of 7 and a length of 9, one pixel beyond the
    // capitals at each end; the compact one has 5 and 7 and fits. Below an ascent of 5 the size
    // stops shrinking.
    const int tallest = std::max(5, ascent);
    const int span = compact ? oddUpTo(tallest - 2) : oddUpTo(tallest);
    const int length = compact ? std::max(5, span + 2) : span + 2;
    std::optional<Shape> shape;
    switch (c) {
    case U'\u2191': // ↑
    case U'\u2193': // ↓
    case U'\u2190': // ←
    case U'\u2192': { // →
        Shape up = upArrow(span, length, 1);
        shape = c == U'\u2191' ? up
            : c == U'\u2193'   ? up.flipped()
            : c == U'\u2192'   ? up.turned()
                               : up.turned().mirrored();
        break;
    }
    case U'\u21D1': // ⇑
    case U'\u21D3': // ⇓
    case U'\u21D0': // ⇐
    case U'\u21D2': { // ⇒
        Shape up = upArrow(span, length, 3);
        shape = c == U'\u21D1' ? up
            : c == U'\u21D3'   ? up.flipped()
            : c == U'\u21D2'   ? up.turned()
                               : up.turned().mirrored();
        break;
    }
    case U'\u21E7': // ⇧ Shift: a hollow arrow
        shape = upArrow(span, length, span - 2).outline();
        break;
    case U'\u21EA': // ⇪ Caps Lock: the same over a bar
        // The arrow gives up two rows, one for the gap and one for the bar, so the whole is again
        // `length` high. The bar is as wide as the shaft and is centred under it.
        shape = upArrow(span, length - 2, span - 2).outline().above(bar(span - 2), 1);
        break;
    case U'\u21DE': // ⇞ Page Up: a bar over an arrow
        shape = bar(span).above(upArrow(span, length - 2, 1), 1);
        break;
    case U'\u21DF': // ⇟ Page Down
        // Flipping the finished Page Up shape moves the bar below and turns the arrow down in one
        // step.
        shape = bar(span).above(upArrow(span, length - 2, 1), 1).flipped();
        break;
    case U'\u21E5': // ⇥ Tab: an arrow into a bar
    case U'\u21E4': { // ⇤
        Shape right = upArrow(span, length, 1).turned();
        // The turned arrow's tip lies in the last column, so filling that column makes the bar
        // without widening the shape.
        for (int y = 0; y < right.height; ++y)
            right.set(right.width - 1, y);
        shape = c == U'\u21E5' ? right : right.mirrored();
        break;
    }
    case U'\u21B5': // ↵ and ⏎ Enter: down, then left to a head
    case U'\u23CE': {
        // For a span of 7 this is 9 by 7 with the shaft in row 5. The head's lower arm would reach
        // row 8 and is cut off after row 6.
        const int h = span, w = span + 2, m = h - 1 - h / 4;
        Shape s(w, h);
        s.line(w - 1, 0, w - 1, m);
        s.line(0, m, w - 1, m);
        for (int k = 1; k <= h / 3 + 1 && k < w; ++k) {
            s.set(k, m - k);
            s.set(k, m + k);
        }
        shape = s;
        break;
    }
    case U'\u232B': // ⌫ Backspace: a tag pointing left, crossed
    case U'\u2326': { // ⌦ Delete
        const int h = span, m = h / 2, w = h + m + 1;
        Shape s(w, h);
        s.line(0, m, m, 0);
        s.line(0, m, m, h - 1);
        s.line(m, 0, w - 1, 0);
        s.line(m, h - 1, w - 1, h - 1);
        s.line(w - 1, 0, w - 1, h - 1);
        // At a height of 5 both strokes would run along row 2 and merge into a dash, so the cross
        // is left out.
        if (h >= 7) {
            s.line(m + 1, 2, w - 3, h - 3);
            s.line(m + 1, h - 3, w - 3, 2);
        }
        shape = c == U'\u232B' ? s : s.mirrored();
        break;
    }
    case U'\u238B': { // ⎋ Escape: a broken circle, an arrow leaving it up and left
        const int d = span, r = d / 2;
        Shape s(d, d);
        for (int y = 0; y < d; ++y) {
            for (int x = 0; x < d; ++x) {
                // Keeps pixels whose squared distance from the centre is near r squared: for r =
                // 3, from 6 to 12. The upper left quarter stays open for the arrow.
                const int dx = x - r, dy = y - r, dd = dx * dx + dy * dy;
                if (dd <= r * r + r && dd >= r * r - r && !(dx < 0 && dy < 0))
                    s.set(x, y);
            }
        }
        s.line(0, 0, r, r);
        s.set(1, 0);
        s.set(0, 1);
        if (d >= 7) {
            s.set(2, 0);
            s.set(0, 2);
        }
        shape = s;
        break;
    }
    case U'\u2325': { // ⌥ Option
        const int h = span, w = span + 2;
        const int a = w / 3, b = w - 1 - w / 3;
        Shape s(w, h);
        s.line(0, 0, a, 0);
        s.line(a, 0, b, h - 1);
        s.line(b, h - 1, w - 1, h - 1);
        s.line(b + 1, 0, w - 1, 0);
        shape = s;
        break;
    }
    case U'\u2303': { // ⌃ Control: a caret in the upper half
        const int w = span, h = w / 2 + 1;
        Shape s(w, h);
        s.line(0, h - 1, w / 2, 0);
        s.line(w / 2, 0, w - 1, h - 1);
        shape = s;
        break;
    }
    case U'\u21F1': // ⇱ Home: to the corner
    case U'\u21F2': { // ⇲ End
        const int d = span;
        Shape s(d, d);
        s.line(0, 0, d - 1, 0);
        s.line(0, 0, 0, d - 1);
        s.line(2, 2, d - 1, d - 1);
        s.line(2, 2, 2 + d / 3, 2);
        s.line(2, 2, 2, 2 + d / 3);
        // Mirrored and flipped together make a half turn, which moves the corner to the lower
        // right and points the arrow there.
        shape = c == U'\u21F1' ? s : s.mirrored().flipped();
        break;
    }
    default:
        return std::nullopt;
    }
    // The default case has already returned, so `shape` holds a value here.
    GlyphImage glyph;
    glyph.width = shape->width;
    glyph.height = shape->height;
    glyph.ink = shape->ink;
    // A shape taller than the capitals has a negative difference, which raises its top: an ascent
    // of 7 and a height of 9 give a top of 8.
    glyph.left = 0;
    // Centred on the capitals' height; the caret of Control sits at their top.
    glyph.top = c == U'\u2303' ? ascent : ascent - (ascent - glyph.height) / 2;
    // One empty column separates the symbol from what follows.
    glyph.advance = glyph.width + 1;
    return glyph;
}

} // namespace layout
