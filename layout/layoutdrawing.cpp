#include "layoutdrawing.h"

#include "legendshapes.h"
#include "legendtable.h"

#include "keymap/keymap.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace layout {

namespace {

std::uint32_t channel(std::uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}

// Blends each channel by percentage; the 50 added before the division rounds to nearest. 35
// percent of 0xCC over 0xEE is (204 * 35 + 238 * 65 + 50) / 100 = 226, or 0xE2.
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
    // Keeps 60 percent of each channel by mixing with black: 0xCC becomes 0x7A.
    return mix(color, 0, 60);
}

// Pixels are stored row by row from the top. set drops a point outside the canvas, so the drawing
// code may run over the edge.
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

struct Area
{
    int x = 0, y = 0, w = 0, h = 0;
    // The right and bottom edges are exclusive, so an area without width or height contains
    // nothing.
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A cap's shape: the key's pitch rectangles less the pixel of gap on their right and bottom.
struct CapMask
{
    Area bounds;
    std::vector<std::uint8_t> inside;
    bool at(int x, int y) const
    {
        // The bounds are tested first, which keeps the index valid and lets callers ask about
        // neighbours beyond the cap.
        return bounds.contains(x, y)
            && inside[std::size_t((y - bounds.y) * bounds.w + (x - bounds.x))];
    }
};

Area capRect(const PixelRect &pitch)
{
    // A pitch of 14 x 14 pixels gives a cap of 13 x 13; a pitch of one pixel keeps its pixel and
    // has no gap.
    return {pitch.x, pitch.y, std::max(1, pitch.w - 1), std::max(1, pitch.h - 1)};
}

// Joins the caps of the key's rectangles: the first loop finds their common bounds, the second
// marks their pixels. Rectangles without extent are skipped, and if none is left the mask has
// width 0, by which drawLayout knows to skip the key.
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

// A rotated key's cap as the fitting made it.
CapMask rotatedCapMask(const FittedKey &key)
{
    CapMask mask;
    const PixelRect &b = key.capBounds;
    if (std::find(key.cap.begin(), key.cap.end(), 1) == key.cap.end())
        return mask;
    mask.bounds = {b.x, b.y, b.w, b.h};
    mask.inside = key.cap;
    return mask;
}

// The upright rectangle for a rotated key's legends: grown from the cap's middle while it
// stays inside the cap (inside its outline, unless `withOutline`), a side at a time.
Area uprightInside(const CapMask &mask, bool withOutline)
{
    const Area &b = mask.bounds;
    const auto usable = [&](int x, int y) {
        if (!mask.at(x, y))
            return false;
        return withOutline
            || (mask.at(x - 1, y) && mask.at(x + 1, y) && mask.at(x, y - 1) && mask.at(x, y + 1));
    };
    // The middle: the centre of the cap's pixels.
    long long sumX = 0, sumY = 0, count = 0;
    for (int y = b.y; y < b.y + b.h; ++y) {
        for (int x = b.x; x < b.x + b.w; ++x) {
            if (usable(x, y))
                sumX += x, sumY += y, ++count;
        }
    }
    if (count == 0)
        return {};
    Area a {int(sumX / count), int(sumY / count), 1, 1};
    if (!usable(a.x, a.y))
        return {};
    const auto clear = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (!usable(x, y))
                    return false;
        return true;
    };
    for (bool grown = true; grown;) {
        grown = false;
        if (clear(a.x - 1, a.y, 1, a.h))
            --a.x, ++a.w, grown = true;
        if (clear(a.x + a.w, a.y, 1, a.h))
            ++a.w, grown = true;
        if (clear(a.x, a.y - 1, a.w, 1))
            --a.y, ++a.h, grown = true;
        if (clear(a.x, a.y + a.h, a.w, 1))
            ++a.h, grown = true;
    }
    return a;
}

void drawCap(Canvas &canvas, const CapMask &mask, std::uint32_t fill, std::uint32_t outline)
{
    const Area &b = mask.bounds;
    for (int y = b.y; y < b.y + b.h; ++y) {
        for (int x = b.x; x < b.x + b.w; ++x) {
            if (!mask.at(x, y))
                continue;
            // A pixel with any of its four neighbours outside the shape belongs to the outline. As
            // the test looks at the joined mask, no line crosses an L-shaped key where its two
            // rectangles overlap.
            const bool edge = !mask.at(x - 1, y) || !mask.at(x + 1, y) || !mask.at(x, y - 1)
                || !mask.at(x, y + 1);
            canvas.set(x, y, edge ? outline : fill);
        }
    }
}

// A line of glyphs placed along a pen from 0.
struct Run
{
    std::vector<std::pair<int, GlyphImage>> glyphs; // pen position and glyph
    int inkLeft = 0;
    int inkRight = 0;
    int above = 0; // pixels above the baseline the line takes: the capitals, or a taller shape
    int below = 0; // pixels below it that a shape takes (a font's descenders may give way)
    int inkWidth() const { return inkRight - inkLeft; }
    int height() const { return above + below; }
};

// Glyphs from the font, the arrows and the symbols it lacks as shapes, and what neither can
// draw remembered for one note.
class Shaper
{
public:
    explicit Shaper(LegendFont &font)
        : m_font(font)
    { }

    std::set<char32_t> missing;

    Run shape(const std::u32string &text, int size, const FontMetrics &metrics,
              bool compact = false)
    {
        Run run;
        run.above = metrics.ascent;
        int pen = 0;
        bool any = false;
        for (const char32_t c : text) {
            const std::optional<GlyphImage> &glyph = glyphOf(c, size, metrics.ascent, compact);
            if (!glyph)
                continue;
            if (glyph->width > 0 && glyph->height > 0) {
                const int left = pen + glyph->left, right = left + glyph->width;
                run.inkLeft = any ? std::min(run.inkLeft, left) : left;
                run.inkRight = any ? std::max(run.inkRight, right) : right;
                any = true;
                run.above = std::max(run.above, glyph->top);
                if (m_shapes.count({c, size, compact}))
                    run.below = std::max(run.below, glyph->height - glyph->top);
            }
            run.glyphs.emplace_back(pen, *glyph);
            pen += glyph->advance;
        }
        return run;
    }

private:
    const std::optional<GlyphImage> &glyphOf(char32_t c, int size, int ascent, bool compact)
    {
        const std::tuple<char32_t, int, bool> key {c, size, compact};
        const auto found = m_glyphs.find(key);
        if (found != m_glyphs.end())
            return found->second;
        std::optional<GlyphImage> glyph;
        if (!isArrow(c))
            glyph = m_font.glyph(c, size);
        if (!glyph) {
            glyph = symbolShape(c, ascent, compact);
            if (glyph)
                m_shapes.insert(key);
        }
        if (!glyph && c >= 0x20 && c != 0xFFFD)
            missing.insert(c);
        return m_glyphs.emplace(key, std::move(glyph)).first->second;
    }

    LegendFont &m_font;
    std::map<std::tuple<char32_t, int, bool>, std::optional<GlyphImage>> m_glyphs;
    std::set<std::tuple<char32_t, int, bool>> m_shapes;
};

// Calls `put` for each pixel of ink of `run` with its pen at penX, on `baseline`, inside `clip`.
template<typename Put>
void inkOfRun(const Run &run, int penX, int baseline, const Area &clip, const Put &put)
{
    for (const auto &[pen, glyph] : run.glyphs) {
        const int left = penX + pen + glyph.left, top = baseline - glyph.top;
        for (int y = 0; y < glyph.height; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                if (glyph.ink[std::size_t(y * glyph.width + x)] && clip.contains(left + x, top + y))
                    put(left + x, top + y);
            }
        }
    }
}

// A legend of a key as it is to be drawn.
struct Legend
{
    int position = 0;
    std::u32string text;
    std::vector<int> strikes; // the font's sizes to try, largest first
    bool primary = false; // the legend the key is known by, kept to the last
};

struct PlacedLegend
{
    int position = 0;
    FontMetrics metrics;
    std::vector<Run> lines;
};

struct KeyPlan
{
    std::vector<PlacedLegend> legends;
};

// How far a legend may go to fit: each step allows what the ones before it did.
enum class Fitting {
    OneLine, // whole, on one line
    Wrapped, // whole, on as many lines as the cap has room for, apart at its words
    Shortened, // its usual abbreviation or the key's symbol
    Cut, // its first characters (or, `fromEnd`, its last)
    Compact, // its symbols no higher than the capitals
};

// What tried in which order: `variant` 1 passes over the symbols, 2 cuts from the end, both for
// a key that would otherwise look like another.
struct Attempt
{
    int dropped = 0; // 0 none, 1 the front legends, 2 all but the primary legend
    Fitting fitting = Fitting::OneLine;
    int strike = 0; // the index into each legend's strikes
    int variant = 0;
};

int row(int position)
{
    return std::min(position / 3, 3);
}

std::u32string upTo(const std::u32string &text, std::size_t count, bool fromEnd)
{
    return fromEnd ? text.substr(text.size() - count) : text.substr(0, count);
}

class Planner
{
public:
    Planner(Shaper &shaper, LegendFont &font)
        : m_shaper(shaper)
        , m_font(font)
    { }

    KeyPlan plan(const std::vector<Legend> &legends, int width, int height, int variant)
    {
        if (width <= 0 || height <= 0 || legends.empty())
            return {};
        std::size_t strikes = 1;
        for (const Legend &legend : legends)
            strikes = std::max(strikes, legend.strikes.size());
        for (int dropped = 0; dropped <= 2; ++dropped) {
            for (const Fitting fitting : {Fitting::OneLine, Fitting::Wrapped, Fitting::Shortened,
                                          Fitting::Cut, Fitting::Compact}) {
                for (std::size_t k = 0; k < strikes; ++k) {
                    const Attempt attempt {dropped, fitting, int(k), variant};
                    if (std::optional<KeyPlan> found = tryPlan(legends, width, height, attempt))
                        return *found;
                }
            }
        }
        return {};
    }

private:
    std::optional<KeyPlan> tryPlan(const std::vector<Legend> &legends, int width, int height,
                                   const Attempt &attempt)
    {
        const bool faceLegends = std::any_of(
            legends.begin(), legends.end(), [](const Legend &l) { return l.position < FrontLeft; });
        std::vector<const Legend *> active;
        for (const Legend &legend : legends) {
            if (attempt.dropped >= 1 && faceLegends && legend.position >= FrontLeft)
                continue;
            if (attempt.dropped >= 2 && !legend.primary)
                continue;
            active.push_back(&legend);
        }
        int inRow[4] = {0, 0, 0, 0};
        for (const Legend *legend : active)
            ++inRow[row(legend->position)];
        KeyPlan plan;
        int rowHeight[4] = {0, 0, 0, 0};
        for (const Legend *legend : active) {
            const int r = row(legend->position);
            const int size
                = legend
                      ->strikes[std::min(std::size_t(attempt.strike), legend->strikes.size() - 1)];
            const FontMetrics metrics = m_font.metrics(size);
            const int budget = inRow[r] == 1 ? width : (width - 2 * (inRow[r] - 1)) / inRow[r];
            const int maxLines = std::max(1, (height + 1) / (std::max(1, metrics.ascent) + 1));
            std::optional<std::vector<Run>> lines
                = render(*legend, size, metrics, budget, maxLines, attempt);
            if (!lines)
                return std::nullopt;
            int h = -1;
            for (const Run &line : *lines)
                h += line.height() + 1;
            rowHeight[r] = std::max(rowHeight[r], h);
            plan.legends.push_back({legend->position, metrics, std::move(*lines)});
        }
        int total = -1;
        for (const int h : rowHeight)
            total += h > 0 ? h + 1 : 0;
        if (total > height)
            return std::nullopt;
        return plan;
    }

    std::optional<std::vector<Run>> render(const Legend &legend, int size,
                                           const FontMetrics &metrics, int width, int maxLines,
                                           const Attempt &attempt)
    {
        const auto fits = [&](const Run &run) { return run.inkWidth() <= width; };
        const bool compact = attempt.fitting >= Fitting::Compact;
        Run whole = m_shaper.shape(legend.text, size, metrics, compact);
        if (fits(whole))
            return std::vector<Run> {std::move(whole)};
        if (attempt.fitting >= Fitting::Wrapped && maxLines >= 2) {
            // Apart at its words, each line holding as many as fit.
            std::vector<std::u32string> words;
            std::u32string word;
            for (const char32_t c : legend.text + U" ") {
                if (c == U' ') {
                    if (!word.empty())
                        words.push_back(std::move(word));
                    word.clear();
                } else {
                    word += c;
                }
            }
            std::vector<Run> lines;
            std::u32string line;
            bool ok = words.size() >= 2;
            for (std::size_t i = 0; ok && i < words.size(); ++i) {
                const std::u32string longer = line.empty() ? words[i] : line + U" " + words[i];
                if (fits(m_shaper.shape(longer, size, metrics, compact))) {
                    line = longer;
                    continue;
                }
                if (line.empty()) {
                    ok = false; // a word too long for a line of its own
                    break;
                }
                lines.push_back(m_shaper.shape(line, size, metrics, compact));
                line = words[i];
                ok = fits(m_shaper.shape(line, size, metrics, compact));
            }
            if (ok && !line.empty())
                lines.push_back(m_shaper.shape(line, size, metrics, compact));
            if (ok && int(lines.size()) <= maxLines)
                return lines;
        }
        if (attempt.fitting >= Fitting::Shortened) {
            for (const std::string &shorter : abbreviationsOf(platform::encodeUtf8(legend.text))) {
                const std::u32string text = platform::decodeUtf8(shorter);
                if (attempt.variant >= 1 && text.size() == 1)
                    continue; // a symbol
                Run run = m_shaper.shape(text, size, metrics, compact);
                if (fits(run))
                    return std::vector<Run> {std::move(run)};
            }
        }
        if (attempt.fitting >= Fitting::Cut) {
            // The longest beginning (or end) that fits; a longer one is never narrower, so it
            // is found by halving, which keeps a legend of any length quick.
            const bool fromEnd = attempt.variant >= 2;
            const std::u32string &text = legend.text;
            std::size_t good = 0, tooWide = text.size();
            while (tooWide - good > 1) {
                const std::size_t middle = good + (tooWide - good) / 2;
                if (fits(m_shaper.shape(upTo(text, middle, fromEnd), size, metrics, compact)))
                    good = middle;
                else
                    tooWide = middle;
            }
            if (good > 0)
                return std::vector<Run> {
                    m_shaper.shape(upTo(text, good, fromEnd), size, metrics, compact)};
        }
        return std::nullopt;
    }

    Shaper &m_shaper;
    LegendFont &m_font;
};

// Where each line of a plan goes on a face, as (run, pen x, baseline) given to `put`.
template<typename Put> void placePlan(const KeyPlan &plan, const Area &area, const Put &put)
{
    int rowHeight[4] = {0, 0, 0, 0};
    int descent = 0;
    for (const PlacedLegend &legend : plan.legends) {
        int h = -1;
        for (const Run &line : legend.lines)
            h += line.height() + 1;
        const int r = row(legend.position);
        rowHeight[r] = std::max(rowHeight[r], h);
        if (r >= 2)
            descent = std::max(descent, legend.metrics.descent);
    }
    int total = -1;
    for (const int h : rowHeight)
        total += h > 0 ? h + 1 : 0;
    const int spare = area.h - total;
    // A pixel of the face is kept between the outline and the legends where the face has room
    // for it; the descenders of the bottom row take what is left, or give way.
    // On a face with room for little more than one line the bottom row keeps to the bottom
    // edge, so that a legend alone still shows whether it is a top or a bottom one.
    const int margin = spare >= 2 ? 1 : 0;
    const int bottomMargin = spare >= 4 ? 1 : 0;
    const int topStart = area.y + margin;
    const int topEnd = topStart + (rowHeight[0] ? rowHeight[0] + 1 : 0);
    const int bottomBlock
        = (rowHeight[2] ? rowHeight[2] + 1 : 0) + (rowHeight[3] ? rowHeight[3] + 1 : 0) - 1;
    const int bottomEnd
        = area.y + area.h - bottomMargin - std::clamp(spare - margin - bottomMargin, 0, descent);
    const int bottomStart = bottomEnd - std::max(0, bottomBlock);
    int rowTop[4];
    rowTop[0] = topStart;
    rowTop[2] = bottomStart;
    rowTop[3] = bottomStart + (rowHeight[2] ? rowHeight[2] + 1 : 0);
    if (!rowHeight[0] && !rowHeight[2] && !rowHeight[3]) {
        rowTop[1] = area.y + (area.h - rowHeight[1]) / 2;
    } else {
        const int from = rowHeight[0] ? topEnd : area.y;
        const int to = (rowHeight[2] || rowHeight[3]) ? bottomStart - 1 : area.y + area.h;
        rowTop[1] = std::max(from, from + (to - from - rowHeight[1]) / 2);
    }
    for (const PlacedLegend &legend : plan.legends) {
        const int r = row(legend.position), column = legend.position % 3;
        int y = rowTop[r];
        for (const Run &line : legend.lines) {
            const int inkWidth = line.inkWidth();
            const int side = std::clamp(area.w - inkWidth, 0, 1);
            int inkX = area.x + side;
            if (column == 1)
                inkX = area.x + (area.w - inkWidth + 1) / 2;
            else if (column == 2)
                inkX = area.x + area.w - inkWidth - side;
            put(legend, line, inkX - line.inkLeft, y + line.above);
            y += line.height() + 1;
        }
    }
}

// The ink of a plan on a face, as offsets from the corner (x0, y0) of the key's pixels.
std::vector<std::pair<int, int>> inkOfPlan(const KeyPlan &plan, const Area &area, int x0, int y0)
{
    std::vector<std::pair<int, int>> ink;
    placePlan(plan, area, [&](const PlacedLegend &, const Run &run, int penX, int baseline) {
        inkOfRun(run, penX, baseline, area,
                 [&](int x, int y) { ink.emplace_back(x - x0, y - y0); });
    });
    std::sort(ink.begin(), ink.end());
    ink.erase(std::unique(ink.begin(), ink.end()), ink.end());
    return ink;
}

// The sizes of the font from the one for `wanted` down: a bitmap font's strikes, or, for an
// outline font, sizes down to two thirds.
std::vector<int> strikesFor(LegendFont &font, int wanted)
{
    std::vector<int> sizes {font.sizeFor(wanted)};
    const int least = std::max(1, (sizes[0] * 2 + 2) / 3);
    while (sizes.size() < 12) {
        const int smaller = font.sizeFor(sizes.back() - 1);
        if (smaller >= sizes.back() || smaller < least)
            break;
        sizes.push_back(smaller);
    }
    return sizes;
}

// The legends of a key to draw, the one the key is known by marked: of two characters the
// lower (a digit first), else the first.
std::vector<Legend> legendsOf(const LayoutKey &key, const KeyBinding &binding, int unitPixels,
                              LegendFont &font, bool otherPrimary)
{
    std::vector<Legend> legends;
    for (int p = 0; p < LegendPositions; ++p) {
        const std::string &text = key.legends[std::size_t(p)];
        if (text.empty() || p == binding.namingLegend)
            continue;
        std::u32string shown = platform::decodeUtf8(displayText(text));
        if (shown.empty())
            continue;
        legends.push_back(
            {p, std::move(shown),
             strikesFor(font, legendPixelSize(unitPixels, key.legendSizes[std::size_t(p)])),
             false});
    }
    std::vector<Legend *> face;
    for (Legend &legend : legends) {
        if (legend.position < FrontLeft)
            face.push_back(&legend);
    }
    if (face.empty()) {
        for (Legend &legend : legends)
            face.push_back(&legend);
    }
    if (face.empty())
        return legends;
    Legend *primary = face.front();
    const bool characters = std::all_of(face.begin(), face.end(),
                                        [](const Legend *l) { return l->text.size() == 1; });
    for (Legend *legend : face) {
        if (legend->text.size() == 1 && legend->text[0] >= U'0' && legend->text[0] <= U'9') {
            primary = legend;
            break;
        }
        if (characters && row(legend->position) > row(primary->position))
            primary = legend;
    }
    // For a key that would otherwise look like another: the other legend of a pair is kept.
    if (otherPrimary) {
        for (Legend *legend : face) {
            if (legend != primary) {
                primary = legend;
                break;
            }
        }
    }
    primary->primary = true;
    return legends;
}

void drawPlan(Canvas &canvas, const KeyPlan &plan, const Area &area, const LayoutKey &key,
              std::uint32_t background)
{
    placePlan(plan, area, [&](const PlacedLegend &legend, const Run &run, int penX, int baseline) {
        std::uint32_t color = key.legendColors[std::size_t(legend.position)];
        if (key.ghost)
            color = mix(color, background, 35);
        inkOfRun(run, penX, baseline, area, [&](int x, int y) { canvas.set(x, y, color); });
    });
}

// What a key's legends are, for telling keys labelled alike from keys labelled apart.
std::string labelOf(const LayoutKey &key, const KeyBinding &binding)
{
    std::string label;
    for (int p = 0; p < LegendPositions; ++p) {
        if (p == binding.namingLegend)
            continue;
        label += displayText(key.legends[std::size_t(p)]) + '\n'
            + std::to_string(key.legendSizes[std::size_t(p)]) + '\n';
    }
    return label;
}

} // namespace

int legendPixelSize(int unitPixels, int legendSize)
{
    // Size 3 is 6 pixels on caps of 14 pixels a unit; each step adds a pixel at that scale.
    const int size = std::clamp(legendSize, 1, 9);
    // Size 3 at 20 pixels a unit is 20 * 6 / 14 = 8.57, rounded to 9.
    return std::max(1, int(std::lround(unitPixels * (3.0 + size) / 14.0)));
}

std::u32string fitLegend(const std::string &legend, int width,
                         const std::function<int(const std::u32string &)> &textWidth)
{
    const std::string text = displayText(legend);
    std::u32string shown = platform::decodeUtf8(text);
    if (textWidth(shown) <= width)
        return shown;
    // Abbreviations, the longest first ("Page Up": "PgUp", "PU").
    for (const std::string &shorter : abbreviationsOf(text)) {
        const std::u32string abbreviation = platform::decodeUtf8(shorter);
        if (textWidth(abbreviation) <= width)
            return abbreviation;
    }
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
                          const LayoutBinding &binding, LegendFont &font,
                          std::vector<std::string> *notes)
{
    Canvas canvas;
    canvas.width = keymap::MapWidth;
    canvas.height = fitted.rows;
    canvas.pixels.assign(std::size_t(canvas.width) * std::size_t(canvas.height), layout.background);

    // Each key's face: inside the outline of its first rectangle, where the legends go.
    const std::size_t count = layout.keys.size();
    std::vector<std::optional<Area>> faces(count);
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutKey &key = layout.keys[i];
        const FittedKey &placed = fitted.keys[i];
        const CapMask mask = placed.rotated ? rotatedCapMask(placed) : capMask(placed);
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
        const Area cap = placed.rotated ? uprightInside(mask, key.decal) : capRect(placed.rects[0]);
        const Area face
            = key.decal || placed.rotated ? cap : Area {cap.x + 1, cap.y + 1, cap.w - 2, cap.h - 2};
        if (face.w > 0 && face.h > 0)
            faces[i] = face;
    }

    // Keys labelled alike, of one height and widths near each other (the two Shifts, the two
    // Ctrls), are planned together at the smallest face among them, so that both sides read
    // the same.
    struct Group
    {
        std::string label;
        std::vector<std::size_t> keys;
        int width = 0, height = 0;
        KeyPlan plan;
        int variant = 0;
    };
    std::vector<Group> groups;
    std::vector<std::size_t> groupOf(count, 0);
    Shaper shaper(font);
    Planner planner(shaper, font);
    for (std::size_t i = 0; i < count; ++i) {
        if (!faces[i])
            continue;
        const std::string label = labelOf(layout.keys[i], binding.keys[i]);
        const Area &face = *faces[i];
        std::size_t g = 0;
        for (; g < groups.size(); ++g) {
            const Group &group = groups[g];
            if (group.label == label && std::abs(group.height - face.h) <= 2
                && std::max(group.width, face.w) * 2 <= std::min(group.width, face.w) * 3)
                break;
        }
        if (g == groups.size())
            groups.push_back({label, {}, face.w, face.h, {}, 0});
        groups[g].keys.push_back(i);
        groups[g].width = std::min(groups[g].width, face.w);
        groups[g].height = std::min(groups[g].height, face.h);
        groupOf[i] = g;
    }
    const auto planGroup = [&](Group &group) {
        const std::size_t first = group.keys.front();
        group.plan = planner.plan(legendsOf(layout.keys[first], binding.keys[first],
                                            fitted.unitPixels, font, group.variant >= 3),
                                  group.width, group.height, std::min(group.variant, 2));
    };
    for (Group &group : groups)
        planGroup(group);

    // Keys labelled apart never look alike: a key drawn as another labelled otherwise is
    // planned again, its symbols passed over, then cut from its end, then with the other
    // legend of its pair kept.
    for (int round = 0; round < 3; ++round) {
        std::map<std::vector<std::pair<int, int>>, std::size_t> seen; // ink: its group
        for (std::size_t i = 0; i < count; ++i) {
            if (!faces[i])
                continue;
            Group &group = groups[groupOf[i]];
            int x0 = faces[i]->x, y0 = faces[i]->y;
            for (const PixelRect &r : fitted.keys[i].rects)
                x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
            const std::vector<std::pair<int, int>> ink = inkOfPlan(group.plan, *faces[i], x0, y0);
            if (ink.empty())
                continue;
            const auto [found, added] = seen.emplace(ink, groupOf[i]);
            if (added || groups[found->second].label == group.label || group.variant >= 3)
                continue;
            ++group.variant;
            planGroup(group);
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (faces[i])
            drawPlan(canvas, groups[groupOf[i]].plan, *faces[i], layout.keys[i], layout.background);
    }

    if (notes && !shaper.missing.empty()) {
        std::string which;
        for (const char32_t c : shaper.missing) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            std::string code;
            for (char32_t v = c; v || code.size() < 4; v >>= 4)
                code.insert(code.begin(), Hex[v & 15]);
            which += (which.empty() ? "" : ", ") + platform::encodeUtf8(std::u32string(1, c))
                + " (U+" + code + ")";
        }
        notes->push_back("note: the font cannot draw " + which + "; left out of the legends");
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
