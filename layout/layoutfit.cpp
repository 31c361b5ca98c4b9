/*
 * Turns a layout measured in key units into pixel rectangles on the toolbar. fitLayout takes the
 * bounding box of the keys, derives one whole scale and one centring offset from it, and places
 * the keys with those shared numbers. Upright keys have their edges rounded; the others are
 * sampled pixel by pixel in placeRotated, whose mask rectanglesOf turns into rectangles. A layout
 * that cannot fit throws before a key is placed, while a key that gets no pixel keeps an empty
 * entry, so the result stays in step with the layout's keys.
 */
#include "layoutfit.h"

#include "layoutbinding.h"
#include "layoutreader.h"

#include "keymap/keymap.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace layout {

namespace {

struct Bounds
{
    double left = 0, top = 0, right = 0, bottom = 0;
};

// Needs at least one key, which fitLayout checks first. The box starts from the first key, not
// from zero, so a layout that begins at x 3 is not stretched back to 0.
Bounds boundsOf(const KeyboardLayout &layout)
{
    const UnitRect first = boundingBox(layout.keys[0]);
    Bounds bounds {first.x, first.y, first.x + first.w, first.y + first.h};
    for (const LayoutKey &key : layout.keys) {
        const UnitRect r = boundingBox(key);
        bounds.left = std::min(bounds.left, r.x);
        bounds.top = std::min(bounds.top, r.y);
        bounds.right = std::max(bounds.right, r.x + r.w);
        bounds.bottom = std::max(bounds.bottom, r.y + r.h);
    }
    return bounds;
}

// Half a pixel rounds up; positions are never negative here.
double edge(double units, int pixels)
{
    // At 21 pixels a unit, 1.25 units give 26.25 and so 26, and 1.5 units give 31.5 and so 32.
    return std::floor(units * pixels + 0.5);
}

// A size in key units as a message gives it: "22.5", "0.01", "1e+20".
std::string unitsText(double units)
{
    std::ostringstream text;
    if (units >= 1e6 || (units > 0 && units < 0.01))
        text << std::setprecision(3) << units;
    else
        text << std::fixed << std::setprecision(2) << units;
    std::string shown = text.str();
    // "22.50" becomes "22.5", and "15.00" becomes "15." and then "15". A text with an exponent is
    // left alone, since stripping "1.5e+20" would cut it to "1.5e+2".
    if (shown.find('.') != std::string::npos && shown.find('e') == std::string::npos) {
        shown.erase(shown.find_last_not_of('0') + 1);
        if (shown.back() == '.')
            shown.pop_back();
    }
    return shown;
}

// Whole pixels a size in key units needs at one pixel a unit, as a message gives it.
std::string pixelsText(double units)
{
    // The small allowance keeps a sum such as 15.0000000001 at 15 pixels rather than 16.
    const double pixels = std::ceil(units - 1e-9);
    // Larger values could leave the range of a long long, where the cast is undefined.
    if (pixels < 1e15)
        return std::to_string(static_cast<long long>(pixels));
    return unitsText(pixels);
}

// A pixel run of one row, [x0, x1).
struct Run
{
    int x0, x1;
};

// The rectangles of a mask: each row's runs, joined with the rows below that have the same.
std::vector<PixelRect> rectanglesOf(const PixelRect &box, const std::vector<std::uint8_t> &mask)
{
    std::vector<PixelRect> done;
    std::vector<PixelRect> open; // growing downwards
    // Runs one row past the mask: that round finds no runs, so the rectangles still open are moved
    // to `done`.
    for (int y = 0; y <= box.h; ++y) {
        std::vector<Run> runs;
        for (int x = 0; y < box.h && x < box.w;) {
            if (!mask[std::size_t(y) * std::size_t(box.w) + std::size_t(x)]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < box.w && mask[std::size_t(y) * std::size_t(box.w) + std::size_t(x)])
                ++x;
            runs.push_back({start, x});
        }
        std::vector<PixelRect> next;
        for (const Run &run : runs) {
            // A run continues a rectangle only with the same left edge and the same width. With
            // rows 110, 110, 010 the first two make a 2 x 2 rectangle, and the third starts a new
            // one of 1 x 1.
            const auto same = std::find_if(open.begin(), open.end(), [&](const PixelRect &r) {
                return r.x == box.x + run.x0 && r.w == run.x1 - run.x0;
            });
            if (same != open.end()) {
                ++same->h;
                next.push_back(*same);
                open.erase(same);
            } else {
                next.push_back({box.x + run.x0, box.y + y, run.x1 - run.x0, 1});
            }
        }
        // Whatever is still in `open` found no matching run in this row, so it ended on the row
        // above.
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    // Rectangles are finished in the order of their lower ends; sorting gives an order from top to
    // bottom, then left to right.
    std::sort(done.begin(), done.end(), [](const PixelRect &a, const PixelRect &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return done;
}

// A rotated key placed on the toolbar: the pixels whose centres lie on it, turned back into
// the key's own frame, where its rectangles are upright.
FittedKey placeRotated(const LayoutKey &key, const Bounds &bounds, int p, int left, int top,
                       int rows)
{
    FittedKey placed;
    placed.rotated = true;
    const UnitRect box = boundingBox(key);
    // The key's box is widened by a pixel on each side, so that rounding loses no pixel of the
    // key, and then clipped to the toolbar.
    const int x0 = std::max(0, left + int(std::floor((box.x - bounds.left) * p)) - 1);
    const int y0 = std::max(0, top + int(std::floor((box.y - bounds.top) * p)) - 1);
    const int x1
        = std::min(keymap::MapWidth, left + int(std::ceil((box.x + box.w - bounds.left) * p)) + 1);
    const int y1 = std::min(rows, top + int(std::ceil((box.y + box.h - bounds.top) * p)) + 1);
    if (x1 <= x0 || y1 <= y0)
        return placed;
    const PixelRect area {x0, y0, x1 - x0, y1 - y0};
    const std::pair<double, double> turn = turnOf(key.rotation);
    // The pair is used as cosine and sine, and negating the sine reverses the turn. For a pair of
    // (0, 1), a centre one unit below the origin comes back one unit to its right.
    const double c = turn.first, s = -turn.second; // turned back
    // One pixel expressed in key units, 0.05 at 20 pixels a unit.
    const double gap = 1.0 / p;
    std::vector<std::uint8_t> pixels(std::size_t(area.w) * std::size_t(area.h), 0);
    placed.cap.assign(pixels.size(), 0);
    // Left and top edges count as inside, right and bottom ones do not, so a centre on the edge
    // between two rectangles falls in one of them. `less` trims only the right and bottom.
    const auto inside = [](const UnitRect &r, double x, double y, double less) {
        return x >= r.x && x < r.x + r.w - less && y >= r.y && y < r.y + r.h - less;
    };
    // At 20 pixels a unit and `left` 10, toolbar column 30 has its centre at (30.5 - 10) / 20 =
    // 1.025 units from the left bound.
    for (int y = 0; y < area.h; ++y) {
        for (int x = 0; x < area.w; ++x) {
            // The pixel's centre in key units, turned back about the rotation's origin.
            const double ux = bounds.left + (area.x + x + 0.5 - left) / p - key.rotationX;
            const double uy = bounds.top + (area.y + y + 0.5 - top) / p - key.rotationY;
            const double kx = key.rotationX + ux * c - uy * s;
            const double ky = key.rotationY + ux * s + uy * c;
            const std::size_t at = std::size_t(y) * std::size_t(area.w) + std::size_t(x);
            const bool second = key.hasSecondRect;
            pixels[at]
                = inside(key.rect, kx, ky, 0) || (second && inside(key.secondRect, kx, ky, 0));
            placed.cap[at]
                = inside(key.rect, kx, ky, gap) || (second && inside(key.secondRect, kx, ky, gap));
        }
    }
    placed.capBounds = area;
    placed.rects = rectanglesOf(area, pixels);
    return placed;
}

} // namespace

FittedLayout fitLayout(const KeyboardLayout &layout, std::optional<int> height,
                       const std::string &name)
{
    if (layout.keys.empty())
        throw LayoutError(name + ": the layout has no keys");
    const Bounds bounds = boundsOf(layout);
    const double width = bounds.right - bounds.left;
    const double tall = bounds.bottom - bounds.top;
    // Finite keys can still span an infinite width, as from -1e308 to 1e308. This has to come
    // before the conversions to int below.
    if (!std::isfinite(width) || !std::isfinite(tall))
        throw LayoutError(name + ": the layout spans more key units than a number can hold");
    const int maxRows = height.value_or(MaxToolbarRows);
    const std::string size
        = "the layout is " + unitsText(width) + " x " + unitsText(tall) + " units";

    // A layout of 15 x 5 units gets floor(320 / 15) = 21 and floor(120 / 5) = 24, and the smaller
    // one counts. A size of zero sets no limit of its own, which avoids the division.
    const double fitsWide = width > 0 ? std::floor(keymap::MapWidth / width) : 1000.0;
    const double fitsHigh = tall > 0 ? std::floor(maxRows / tall) : 1000.0;
    FittedLayout fitted;
    // Clamped while still a double, because a tiny layout gives a quotient too large for an int.
    fitted.unitPixels = int(std::clamp(std::min(fitsWide, fitsHigh), 0.0, 1000.0));
    if (fitted.unitPixels < 1) {
        std::string message = name + ": " + size + "; at 1 pixel a unit it needs "
            + pixelsText(width) + " x " + pixelsText(tall) + ", and the toolbar is "
            + std::to_string(keymap::MapWidth) + " x " + std::to_string(maxRows);
        // The hint appears only when a height was given and the width is not the obstacle. For 15
        // x 5 units at height 4 it offers 120 rows at 21 pixels.
        const double fitsTallest = std::floor(MaxToolbarRows / tall);
        if (height && fitsWide >= 1 && fitsTallest >= 1)
            message += "; with --height " + std::to_string(MaxToolbarRows) + " it fits at "
                + std::to_string(int(std::min({fitsWide, fitsTallest, 1000.0}))) + " pixels a unit";
        throw LayoutError(message);
    }

    const int p = fitted.unitPixels;
    const int widthPixels = int(edge(width, p));
    const int heightPixels = int(edge(tall, p));
    // A layout 0.02 units wide and 5 tall gets 24 pixels a unit, and 0.48 of a pixel rounds to
    // none.
    if (widthPixels < 1 || heightPixels < 1)
        throw LayoutError(name + ": " + size + "; its " + (widthPixels < 1 ? "width" : "height")
                          + " rounds to no pixel at " + std::to_string(p)
                          + " pixels a unit, so there is no toolbar to draw");
    // 5.25 units at 21 pixels are 110.25, which takes 111 rows. The cap holds should the product
    // come out a hair above the limit.
    fitted.rows = height ? *height : std::min(MaxToolbarRows, int(std::ceil(tall * p)));
    // An odd spare pixel goes to the left: 320 - 315 leaves 5, split into 3 and 2. The same holds
    // for the top.
    const int left = (keymap::MapWidth - widthPixels + 1) / 2;
    const int top = (fitted.rows - heightPixels + 1) / 2;
    const auto place = [&](const UnitRect &r) {
        // Both edges are rounded and the width is their difference. At 21 pixels a unit, keys of
        // 1.25 units side by side run from 0 to 26 and from 26 to 53.
        const int x0 = int(edge(r.x - bounds.left, p)), x1 = int(edge(r.x + r.w - bounds.left, p));
        const int y0 = int(edge(r.y - bounds.top, p)), y1 = int(edge(r.y + r.h - bounds.top, p));
        return PixelRect {left + x0, top + y0, x1 - x0, y1 - y0};
    };
    std::vector<std::string> tooSmall;
    for (const LayoutKey &key : layout.keys) {
        if (!isUpright(key)) {
            FittedKey placed = placeRotated(key, bounds, p, left, top, fitted.rows);
            if (placed.rects.empty())
                tooSmall.push_back("row " + std::to_string(key.row) + " " + key.describe());
            // Pushed even when it has no rectangles, as an index into `keys` must name the same
            // key in the layout.
            fitted.keys.push_back(std::move(placed));
            continue;
        }
        FittedKey placed;
        for (const UnitRect *r : {&key.rect, key.hasSecondRect ? &key.secondRect : nullptr}) {
            if (!r)
                continue;
            // A key can count as upright and still have a rotation; its rectangle is then turned
            // before it is placed.
            const PixelRect pixels = place(key.rotation == 0 ? *r : turnedUpright(key, *r));
            // A stepped key can lose one rectangle here and still be placed by the other.
            if (pixels.w > 0 && pixels.h > 0)
                placed.rects.push_back(pixels);
        }
        if (placed.rects.empty())
            tooSmall.push_back("row " + std::to_string(key.row) + " " + key.describe());
        fitted.keys.push_back(std::move(placed));
    }
    if (!tooSmall.empty())
        fitted.notes.push_back("note: keys too small for a pixel at " + std::to_string(p)
                               + " pixels a unit, neither drawn nor bound: "
                               + listOfKeys(tooSmall));
    return fitted;
}

} // namespace layout
