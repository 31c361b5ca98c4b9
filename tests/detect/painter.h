#pragma once

// Toolbar pictures drawn the ways people draw them, for the cap finder's tests: shapes with
// anti-aliased edges, gradients, shadows hard and soft, noise, textures and legends in a
// TrueType font, on a canvas of real-valued colours; then re-exported as a picture program
// would (a JPEG, a picture dithered to a palette, scaled). The canvas knows which cap each
// pixel shows, so that a test can tell the zones that take another cap's pixels.
#include "detect/regions.h"
#include "image/bitmap.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace detecttest {

using detect::Box;

struct Colour
{
    double r = 0, g = 0, b = 0;
};

// 0xRRGGBB, as colours are written in drawing programs.
Colour rgb(std::uint32_t hex);
// The colour lighter (positive) or darker (negative) by `levels` in each channel.
Colour shade(const Colour &colour, double levels);
Colour mix(const Colour &a, const Colour &b, double share); // `share` of b

class Painter
{
public:
    Painter(int width, int height, const Colour &ground);

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Paints `colour(x, y)` over each pixel of `bounds` by the share of it that `inside` holds
    // (4 x 4 samples a pixel), times `opacity`. With `cap` >= 0, the pixels it covers at
    // least by half become that cap's, and those it covers wholly its core.
    void paint(const Box &bounds, const std::function<bool(double, double)> &inside,
               const std::function<Colour(int, int)> &colour, int cap = -1, double opacity = 1);
    void rect(const Box &box, const Colour &colour, int cap = -1);
    // A rectangle with corners rounded to `radius`.
    void roundRect(const Box &box, double radius, const Colour &colour, int cap = -1);
    // The same with a colour that changes from row to row (a gradient, a glossy face).
    void roundRect(const Box &box, double radius, const std::function<Colour(int, int)> &colour,
                   int cap = -1);
    void circle(double cx, double cy, double radius, const Colour &colour, int cap = -1);
    // The rectangle blurred as by a Gaussian of `sigma` pixels: a soft shadow.
    void blurredRect(const Box &box, double sigma, const Colour &colour, double opacity);
    // Each channel of each pixel of `box` moved by a whole number from -amplitude to
    // +amplitude, the same distribution everywhere.
    void noise(const Box &box, int amplitude, std::mt19937 &random);
    // A checker of `cell`-pixel squares of the two colours.
    void checker(const Box &box, const Colour &a, const Colour &b, int cell);
    // Text in Liberation Sans Bold, anti-aliased by FreeType, `size` pixels to the em; its
    // left at x and its baseline at y. Returns its width.
    int text(const std::string &text, int x, int y, int size, const Colour &colour);
    // The same centred on (cx, cy) by the box of its ink.
    void centredText(const std::string &text, double cx, double cy, int size, const Colour &colour);
    // The same with the top left corner of the box of its ink at (left, top).
    void textAt(const std::string &text, int left, int top, int size, const Colour &colour);
    // The box of the text's ink with its left at 0 and its baseline at 0.
    static Box inkBox(const std::string &text, int size);

    // The picture as a 24-bit bitmap.
    image::TBitmap bitmap() const;
    // Each pixel's cap: the last one painted over it by at least half; -1 for none.
    const std::vector<int> &caps() const { return m_cap; }
    // Each pixel's cap where the cap's shape covers it wholly; -1 elsewhere.
    const std::vector<int> &core() const { return m_core; }

private:
    Colour &at(int x, int y)
    {
        return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
    }

    int m_width, m_height;
    std::vector<Colour> m_pixels;
    std::vector<int> m_cap, m_core;
};

// The picture saved as a JPEG of the quality given (0 to 100) and read back.
image::TBitmap jpegCopy(const image::TBitmap &picture, int quality);
// The picture as an 8-bit picture of the 216 colours of the web palette, dithered by error
// diffusion (Floyd and Steinberg).
image::TBitmap webPaletteCopy(const image::TBitmap &picture);
// The picture scaled to twice its width and height: each pixel repeated, or by bilinear
// interpolation between the pixels' centres.
image::TBitmap doubled(const image::TBitmap &picture, bool bilinear);
// A map of a pixel's cap (Painter::caps, core) doubled as its picture is.
std::vector<int> doubled(const std::vector<int> &map, int width, int height);

} // namespace detecttest
