#include "layoutdrawing.h"

#include "legendtable.h"

#include "keymap/keymap.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cmath>

namespace layout {

namespace {

std::uint32_t channel(std::uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, int percentOfA)
{
    const auto one = [&](int shift) {
        return (channel(a, shift) * std::uint32_t(percentOfA)
                + channel(b, shift) * std::uint32_t(100 - percentOfA) + 50)
            / 100;
    };
    return rgb(one(0), one(8), one(16));
}

std::uint32_t darker(std::uint32_t color)
{
    return mix(color, 0, 60);
}

struct Canvas
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    void set(int x, int y, std::uint32_t color)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = color;
    }
};

bool isArrow(char32_t c)
{
    return c >= U'\u2190' && c <= U'\u2193';
}

// An arrow as wide and high as the font's capitals: a triangular head and a shaft.
GlyphImage arrowGlyph(char32_t arrow, int ascent)
{
    const int length = std::max(3, ascent);
    const int span = std::max(3, (length % 2) ? length : length - 1); // odd, so it has a middle
    const int middle = span / 2;
    const int shaft = std::max(1, (span / 5) | 1);
    // Drawn pointing up in a span x length box, then turned.
    std::vector<std::uint8_t> up(std::size_t(span * length), 0);
    for (int row = 0; row < length; ++row) {
        for (int column = 0; column < span; ++column) {
            const bool head = row <= middle && std::abs(column - middle) <= row;
            const bool body = row > middle && std::abs(column - middle) <= shaft / 2;
            up[std::size_t(row * span + column)] = head || body;
        }
    }
    GlyphImage glyph;
    const bool vertical = arrow == U'\u2191' || arrow == U'\u2193';
    glyph.width = vertical ? span : length;
    glyph.height = vertical ? length : span;
    glyph.ink.assign(std::size_t(glyph.width * glyph.height), 0);
    for (int row = 0; row < length; ++row) {
        for (int column = 0; column < span; ++column) {
            int x = column, y = row;
            if (arrow == U'\u2193')
                y = length - 1 - row;
            else if (arrow == U'\u2190')
                x = row, y = column;
            else if (arrow == U'\u2192')
                x = length - 1 - row, y = column;
            glyph.ink[std::size_t(y * glyph.width + x)] = up[std::size_t(row * span + column)];
        }
    }
    glyph.left = 0;
    // Centred on the capitals' height.
    glyph.top = ascent - (ascent - glyph.height) / 2;
    glyph.advance = glyph.width + 1;
    return glyph;
}

// What stands for a character the font lacks: an empty box.
GlyphImage missingGlyph(int ascent)
{
    GlyphImage glyph;
    glyph.height = std::max(3, ascent);
    glyph.width = std::max(3, (glyph.height * 3) / 5);
    glyph.ink.assign(std::size_t(glyph.width * glyph.height), 0);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == glyph.width - 1 || y == glyph.height - 1;
            glyph.ink[std::size_t(y * glyph.width + x)] = edge;
        }
    }
    glyph.top = glyph.height;
    glyph.advance = glyph.width + 1;
    return glyph;
}

// A line of glyphs placed along a pen from 0.
struct Run
{
    std::vector<std::pair<int, GlyphImage>> glyphs; // pen position and glyph
    int inkLeft = 0;
    int inkRight = 0;
    int inkWidth() const { return inkRight - inkLeft; }
};

Run shape(const std::u32string &text, LegendFont &font, int size, const FontMetrics &metrics)
{
    Run run;
    int pen = 0;
    bool any = false;
    for (const char32_t c : text) {
        std::optional<GlyphImage> glyph;
        if (isArrow(c))
            glyph = arrowGlyph(c, metrics.ascent);
        else
            glyph = font.glyph(c, size);
        if (!glyph)
            glyph = missingGlyph(metrics.ascent);
        if (glyph->width > 0 && glyph->height > 0) {
            const int left = pen + glyph->left, right = left + glyph->width;
            run.inkLeft = any ? std::min(run.inkLeft, left) : left;
            run.inkRight = any ? std::max(run.inkRight, right) : right;
            any = true;
        }
        const int advance = glyph->advance;
        run.glyphs.emplace_back(pen, std::move(*glyph));
        pen += advance;
    }
    return run;
}

struct Area
{
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A cap's shape: the key's pitch rectangles less the pixel of gap on their right and bottom.
struct CapMask
{
    Area bounds;
    std::vector<std::uint8_t> inside;
    bool at(int x, int y) const
    {
        return bounds.contains(x, y)
            && inside[std::size_t((y - bounds.y) * bounds.w + (x - bounds.x))];
    }
};

Area capRect(const PixelRect &pitch)
{
    return {pitch.x, pitch.y, std::max(1, pitch.w - 1), std::max(1, pitch.h - 1)};
}

CapMask capMask(const FittedKey &key)
{
    CapMask mask;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const PixelRect &pitch : key.rects) {
        if (pitch.w <= 0 || pitch.h <= 0)
            continue;
        const Area cap = capRect(pitch);
        left = any ? std::min(left, cap.x) : cap.x;
        top = any ? std::min(top, cap.y) : cap.y;
        right = any ? std::max(right, cap.x + cap.w) : cap.x + cap.w;
        bottom = any ? std::max(bottom, cap.y + cap.h) : cap.y + cap.h;
        any = true;
    }
    if (!any)
        return mask;
    mask.bounds = {left, top, right - left, bottom - top};
    mask.inside.assign(std::size_t(mask.bounds.w) * std::size_t(mask.bounds.h), 0);
    for (const PixelRect &pitch : key.rects) {
        if (pitch.w <= 0 || pitch.h <= 0)
            continue;
        const Area cap = capRect(pitch);
        for (int y = cap.y; y < cap.y + cap.h; ++y) {
            for (int x = cap.x; x < cap.x + cap.w; ++x)
                mask.inside[std::size_t((y - top) * mask.bounds.w + (x - left))] = 1;
        }
    }
    return mask;
}

void drawCap(Canvas &canvas, const CapMask &mask, std::uint32_t fill, std::uint32_t outline)
{
    const Area &b = mask.bounds;
    for (int y = b.y; y < b.y + b.h; ++y) {
        for (int x = b.x; x < b.x + b.w; ++x) {
            if (!mask.at(x, y))
                continue;
            const bool edge = !mask.at(x - 1, y) || !mask.at(x + 1, y) || !mask.at(x, y - 1)
                || !mask.at(x, y + 1);
            canvas.set(x, y, edge ? outline : fill);
        }
    }
}

void drawRun(Canvas &canvas, const Run &run, int penX, int baseline, const Area &clip,
             std::uint32_t color)
{
    for (const auto &[pen, glyph] : run.glyphs) {
        const int left = penX + pen + glyph.left, top = baseline - glyph.top;
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                if (glyph.ink[std::size_t(y * glyph.width + x)] && clip.contains(left + x, top + y))
                    canvas.set(left + x, top + y, color);
            }
        }
    }
}

void drawLegends(Canvas &canvas, const LayoutKey &key, const KeyBinding &binding, const Area &area,
                 int unitPixels, LegendFont &font, std::uint32_t background)
{
    if (area.w <= 0 || area.h <= 0)
        return;
    struct Legend
    {
        int position = 0;
        FontMetrics metrics;
        Run run;
    };
    std::vector<Legend> legends;
    // The tallest capitals of the top, middle and bottom rows (the front counts as the bottom).
    int rowAscent[3] = {0, 0, 0};
    for (int p = 0; p < LegendPositions; ++p) {
        const std::string &legend = key.legends[std::size_t(p)];
        if (legend.empty() || p == binding.namingLegend)
            continue;
        const int size = font.sizeFor(legendPixelSize(unitPixels, key.legendSizes[std::size_t(p)]));
        const FontMetrics metrics = font.metrics(size);
        const std::u32string text = fitLegend(legend, area.w, [&](const std::u32string &t) {
            return shape(t, font, size, metrics).inkWidth();
        });
        if (text.empty())
            continue;
        legends.push_back({p, metrics, shape(text, font, size, metrics)});
        int &ascent = rowAscent[std::min(p / 3, 2)];
        ascent = std::max(ascent, metrics.ascent);
    }
    const bool topRowUsed = rowAscent[0] > 0;

    // A pixel of the face is kept between the outline and the legends where the face has room
    // for it: above and below the rows when they fit with a pixel between them, and beside a
    // legend narrower than the face. A legend never gets less room for it.
    int rowsHeight = -1;
    for (const int ascent : rowAscent)
        rowsHeight += ascent > 0 ? ascent + 1 : 0;
    const int margin = area.h >= rowsHeight + 2 ? 1 : 0;
    const int top = area.y + margin, bottom = area.y + area.h - margin;

    for (const Legend &legend : legends) {
        const int p = legend.position;
        const FontMetrics &metrics = legend.metrics;
        const int row = p / 3, column = p % 3;
        int baseline = 0;
        if (row == 0) {
            baseline = top + metrics.ascent;
        } else if (row == 1) {
            baseline = area.y + (area.h - metrics.ascent) / 2 + metrics.ascent;
        } else {
            baseline = bottom - metrics.descent;
            // Under a top legend on a low cap the descenders give way, not the gap between the two.
            if (topRowUsed && baseline - metrics.ascent <= top + metrics.ascent)
                baseline = bottom;
        }
        const int inkWidth = legend.run.inkWidth();
        const int side = std::clamp(area.w - inkWidth, 0, 1);
        int inkX = area.x + side;
        if (column == 1)
            inkX = area.x + (area.w - inkWidth + 1) / 2;
        else if (column == 2)
            inkX = area.x + area.w - inkWidth - side;
        std::uint32_t color = key.legendColors[std::size_t(p)];
        if (key.ghost)
            color = mix(color, background, 35);
        drawRun(canvas, legend.run, inkX - legend.run.inkLeft, baseline, area, color);
    }
}

} // namespace

int legendPixelSize(int unitPixels, int legendSize)
{
    // Size 3 is 6 pixels on caps of 14 pixels a unit; each step adds a pixel at that scale.
    const int size = std::clamp(legendSize, 1, 9);
    return std::max(1, int(std::lround(unitPixels * (3.0 + size) / 14.0)));
}

std::u32string fitLegend(const std::string &legend, int width,
                         const std::function<int(const std::u32string &)> &textWidth)
{
    std::string text = displayText(legend);
    std::u32string shown = platform::decodeUtf8(text);
    // Abbreviations may shorten further ("Page Up", "PgUp", "PU").
    for (int step = 0; step < 3 && textWidth(shown) > width; ++step) {
        const std::optional<std::string> shorter = abbreviationOf(text);
        if (!shorter)
            break;
        text = *shorter;
        shown = platform::decodeUtf8(text);
    }
    if (textWidth(shown) <= width)
        return shown;
    // The longest beginning that fits; a longer beginning is never narrower, so it is found by
    // halving, which keeps a legend of any length quick.
    std::size_t fits = 0, tooWide = shown.size();
    while (tooWide - fits > 1) {
        const std::size_t middle = fits + (tooWide - fits) / 2;
        if (textWidth(shown.substr(0, middle)) <= width)
            fits = middle;
        else
            tooWide = middle;
    }
    return shown.substr(0, fits);
}

image::TBitmap drawLayout(const KeyboardLayout &layout, const FittedLayout &fitted,
                          const LayoutBinding &binding, LegendFont &font)
{
    Canvas canvas;
    canvas.width = keymap::MapWidth;
    canvas.height = fitted.rows;
    canvas.pixels.assign(std::size_t(canvas.width) * std::size_t(canvas.height), layout.background);

    for (std::size_t i = 0; i < layout.keys.size(); ++i) {
        const LayoutKey &key = layout.keys[i];
        const CapMask mask = capMask(fitted.keys[i]);
        if (mask.bounds.w <= 0)
            continue;
        if (!key.decal) {
            std::uint32_t fill = key.capColor;
            std::uint32_t outline = darker(fill);
            if (key.ghost) {
                fill = mix(fill, layout.background, 35);
                outline = mix(outline, layout.background, 35);
            }
            drawCap(canvas, mask, fill, outline);
        }
        // Legends go on the first rectangle's top face, inside the outline.
        const Area cap = capRect(fitted.keys[i].rects[0]);
        const Area face = key.decal ? cap : Area {cap.x + 1, cap.y + 1, cap.w - 2, cap.h - 2};
        drawLegends(canvas, key, binding.keys[i], face, fitted.unitPixels, font, layout.background);
    }

    image::TBitmap picture(canvas.width, canvas.height, 24);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x)
            picture.SetPixel(
                x, y, canvas.pixels[std::size_t(y) * std::size_t(canvas.width) + std::size_t(x)]);
    }
    return picture;
}

} // namespace layout
