/*
 * Draws a toolbar's pixels enlarged, with the key zones over them and a legend beneath.
 * previewOfPicture or previewOfToolbar first brings its input into a PreviewSource, with colours
 * as 0xRRGGBB, and renderPreview works from that alone. It tallies the keys, sizes the image for
 * picture and legend, and then paints the zones, the labels over them and the legend below.
 * keyColor and mix serve zones and legend alike, so a swatch matches its zone.
 */
#include "keymap/preview.h"

#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/zones.h"

#include "image/tinyfont.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace keymap {

namespace {

constexpr std::uint32_t LegendBackground = 0x202020;
constexpr std::uint32_t SwatchBase = 0x808080;
constexpr unsigned ZoneTint = 115; // of 256: how much of the key's colour a zone's tint has
constexpr unsigned LockHatch = 140; // of 256: how dark a locked zone's hatching is
constexpr std::uint32_t TextColor = 0xFFFFFF;
constexpr std::uint32_t ShadowColor = 0x000000;

// The colours of one key, the same in every preview: hues spread by the golden angle, so that
// neighbouring codes never look alike.
std::uint32_t keyColor(int code)
{
    if (code == 0)
        return 0x909090;
    // The hue in sixths of the colour wheel. Code 1 gives 0.618 * 6 = 3.708, so sector 3 with f =
    // 0.708: red is p, green q, blue v, which comes out as 0x2460F2.
    const double hue = std::fmod(code * 0.61803398875, 1.0) * 6.0;
    const double s = 0.85, v = 0.95;
    const int sector = int(hue);
    const double f = hue - sector;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector % 6) {
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    case 5:
        r = v, g = p, b = q;
        break;
    default:
        break;
    }
    const auto channel = [](double c) { return std::uint32_t(std::lround(c * 255)); };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// `amount` of `over` laid on `base`, in 256ths.
std::uint32_t mix(std::uint32_t base, std::uint32_t over, unsigned amount)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned a = (base >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        // The weights add up to 256, so a channel stays within 255 and can't spill into the next.
        // 255 over 128 at 115 gives (128 * 141 + 255 * 115) >> 8 = 185.
        result |= ((a * (256 - amount) + b * amount) >> 8) << shift;
    }
    return result;
}

// What a zone is labelled with: the key's name without the common prefix ("ESC", "NT").
std::string shortName(int code)
{
    std::string name = keyName(code);
    if (!hasKeyEntry(code))
        return "?" + std::to_string(code);
    if (name.rfind("KBD_", 0) == 0)
        name.erase(0, 4);
    return name;
}

// The platform's 0x00BBGGRR as the 0xRRGGBB of an RgbImage.
constexpr std::uint32_t toRgb(std::uint32_t bgr)
{
    // Red and blue trade places, green stays: 0x102030 becomes 0x302010.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

} // namespace

// Appends the pixels row by row, so that colors is indexed by cellIndex just as cells is. The map
// holds 120 rows, so rows must not exceed that.
PreviewSource previewOfPicture(const image::TBitmap &picture, const KeyMapCells &cells, int rows)
{
    PreviewSource source;
    source.rows = rows;
    source.cells = cells;
    for (int y = 0; y < source.rows; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            // What the toolbar would show: white beyond a narrow picture's right edge.
            const std::uint32_t c = picture.Pixel(x, y);
            // InvalidColor has to be tested before toRgb, which would turn the marker into an
            // ordinary colour.
            source.colors.push_back(c == image::TBitmap::InvalidColor ? 0xFFFFFF : toRgb(c));
        }
    }
    return source;
}

PreviewSource previewOfToolbar(const KeyFile &file)
{
    PreviewSource source;
    source.rows = file.rows;
    source.cells = file.cells;
    for (int i = 0; i < file.rows * MapWidth; ++i) {
        source.colors.push_back(toRgb(fromRgb565(file.pixels[std::size_t(i)])));
    }
    return source;
}

namespace {

void drawLabel(image::RgbImage &image, int x, int y, const std::string &text, int size)
{
    const int shadow = std::max(1, size / 2);
    // The shadow goes first so that the text covers it where they overlap.
    image::drawText(image, x + shadow, y + shadow, text, size, ShadowColor);
    image::drawText(image, x, y, text, size, TextColor);
}

void drawZones(image::RgbImage &image, const PreviewSource &source, int scale)
{
    const auto cellAt = [&](int x, int y) -> int {
        // -1 equals no cell value, so a zone at the rim of the map is outlined there too.
        if (x < 0 || x >= MapWidth || y < 0 || y >= source.rows)
            return -1;
        return source.cells[std::size_t(cellIndex(x, y))];
    };
    for (int y = 0; y < source.rows; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            const std::uint32_t base = source.colors[std::size_t(cellIndex(x, y))];
            const int cell = cellAt(x, y);
            const std::uint32_t key = keyColor(keyCellCode(std::uint8_t(cell)));
            const bool locked = keyCellLocked(std::uint8_t(cell));
            // Whole cells are compared, lock flag included, so locked and unlocked parts of one
            // key are outlined against each other.
            const bool edgeLeft = cellAt(x - 1, y) != cell, edgeRight = cellAt(x + 1, y) != cell;
            const bool edgeTop = cellAt(x, y - 1) != cell, edgeBottom = cellAt(x, y + 1) != cell;
            for (int sy = 0; sy < scale; ++sy) {
                for (int sx = 0; sx < scale; ++sx) {
                    // Positions in the whole image, not the cell, so the hatching, every fourth
                    // diagonal, runs on unbroken from cell to cell.
                    const int px = x * scale + sx, py = y * scale + sy;
                    std::uint32_t color = base;
                    // Only 0x00 shows the bare picture; a locked None cell, 0x80, is drawn as a
                    // zone in code 0's grey.
                    if (cell != 0) {
                        // An edge takes one image pixel inside its own cell, whatever the scale.
                        // At scale 1, sx is both 0 and scale - 1, so a cell with any edge is all
                        // outline.
                        const bool outline = (sx == 0 && edgeLeft) || (sx == scale - 1 && edgeRight)
                            || (sy == 0 && edgeTop) || (sy == scale - 1 && edgeBottom);
                        if (outline)
                            color = key;
                        else if (locked && (px + py) % 4 == 0)
                            color = mix(key, 0x000000, LockHatch);
                        else
                            color = mix(base, key, ZoneTint);
                    }
                    image.set(px, py, color);
                }
            }
        }
    }
}

void drawZoneLabels(image::RgbImage &image, const PreviewSource &source, int scale, int textSize)
{
    auto zones = coverZones(source.cells, source.rows);
    // Largest first, so that among touching zones of one key the label goes to the biggest that
    // has room.
    std::stable_sort(zones.begin(), zones.end(), [](const auto &a, const auto &b) {
        return a.rect.w * a.rect.h > b.rect.w * b.rect.h;
    });
    // A key painted in overlapping strokes becomes several touching zones; one label serves.
    std::vector<Zone> labelled;
    const auto touchesLabelled = [&](const Zone &zone) {
        return std::any_of(labelled.begin(), labelled.end(), [&](const Zone &other) {
            // x + w is the first column past a zone, so <= also counts zones that merely share an
            // edge or corner: one over columns 10 to 14 touches one starting at 15. Codes are
            // compared without the lock flag.
            const auto &a = zone.rect, &b = other.rect;
            return keyCellCode(other.cell) == keyCellCode(zone.cell) && a.x <= b.x + b.w
                && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
        });
    };
    for (const auto &zone : zones) {
        const int code = keyCellCode(zone.cell);
        if (code == 0 || touchesLabelled(zone))
            continue;
        const int w = zone.rect.w * scale, h = zone.rect.h * scale;
        const int textHeight = image::GlyphHeight * textSize;
        if (textHeight + 4 > h)
            continue;
        // Tries the name, then the bare code number, with two pixels to spare on each side. A zone
        // with room for neither isn't added to labelled, so a smaller zone touching it may still
        // get the label.
        for (const std::string &text : {shortName(code), std::to_string(code)}) {
            const int width = image::textWidth(text, textSize);
            if (width + 4 > w)
                continue;
            drawLabel(image, zone.rect.x * scale + (w - width) / 2,
                      zone.rect.y * scale + (h - textHeight) / 2, text, textSize);
            labelled.push_back(zone);
            break;
        }
    }
}

void drawLegend(image::RgbImage &image, int top, const std::vector<KeyUsage> &used,
                const std::vector<std::string> &lines, int columns, int columnWidth, int lineHeight,
                int textSize)
{
    const int margin = 2 * textSize;
    if (used.empty()) {
        image::drawText(image, margin, top + margin, "NO KEYS BOUND", textSize, TextColor);
        return;
    }
    // Rounded up and filled downwards: 7 keys in 3 columns give 3 a column, with entries 0 to 2, 3
    // to 5 and 6 alone.
    const int perColumn = (int(used.size()) + columns - 1) / columns;
    for (std::size_t i = 0; i < used.size(); ++i) {
        const int x = margin + int(i) / perColumn * columnWidth;
        const int y = top + margin + int(i) % perColumn * lineHeight;
        // A zone in small, drawn as the zones above are: the outline in the key's colour, the
        // tint over a mid grey, the hatching of a locked key.
        const int swatch = image::GlyphHeight * textSize;
        const std::uint32_t key = keyColor(used[i].code);
        for (int sy = 0; sy < swatch; ++sy) {
            for (int sx = 0; sx < swatch; ++sx) {
                const bool outline = sx == 0 || sy == 0 || sx == swatch - 1 || sy == swatch - 1;
                // A single locked cell is enough to hatch the swatch, even when the key's other
                // cells are unlocked.
                std::uint32_t color = mix(SwatchBase, key, ZoneTint);
                if (outline)
                    color = key;
                else if (used[i].lockedCells > 0 && (sx + sy) % 4 == 0)
                    color = mix(key, 0x000000, LockHatch);
                image.set(x + sx, y + sy, color);
            }
        }
        image::drawText(image, x + swatch + 2 * textSize, y, lines[i], textSize, TextColor);
    }
}

} // namespace

image::RgbImage renderPreview(const PreviewSource &source, int scale)
{
    // Half the scale, rounded up: 1 for scales 1 and 2, 2 for 3 and 4, 8 for 16.
    const int textSize = std::max(1, (scale + 1) / 2);
    const int lineHeight = (image::GlyphHeight + 3) * textSize;
    const int margin = 2 * textSize;
    const int width = MapWidth * scale;
    const int pictureHeight = source.rows * scale;

    const auto used = keyUsage(source.cells, source.rows);
    std::vector<std::string> lines;
    int longest = image::textWidth("NO KEYS BOUND", textSize);
    for (const auto &usage : used) {
        const std::string name = hasKeyEntry(usage.code) ? keyName(usage.code) : "NO ENTRY";
        std::string text = std::to_string(usage.code) + " " + name + " "
            + std::to_string(usage.cells) + (usage.cells == 1 ? " CELL" : " CELLS");
        if (usage.lockedCells > 0)
            text += ", " + std::to_string(usage.lockedCells) + " LOCKED";
        longest = std::max(longest, image::textWidth(text, textSize));
        lines.push_back(std::move(text));
    }
    // Swatch, gap, widest line and the space before the next column; the first two must match the
    // text's offset in drawLegend.
    const int columnWidth = image::GlyphHeight * textSize + 2 * textSize + longest + 4 * textSize;
    // At least one column, even if it is wider than the image, since drawLegend divides by this.
    const int columns = std::max(1, (width - margin) / columnWidth);
    // Rounds as perColumn in drawLegend does, so that the lowest entry stays within the height;
    // with no keys, one row is kept for the "NO KEYS BOUND" line.
    const int legendRows = std::max(1, (int(used.size()) + columns - 1) / columns);
    const int height = pictureHeight + 2 * margin + legendRows * lineHeight;

    image::RgbImage image(width, height, LegendBackground);
    drawZones(image, source, scale);
    drawZoneLabels(image, source, scale, textSize);
    drawLegend(image, pictureHeight, used, lines, columns, columnWidth, lineHeight, textSize);
    return image;
}

} // namespace keymap
