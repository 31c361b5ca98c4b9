/*
 * Draws test pictures on a canvas of floating-point colours and keeps, beside the colours, which
 * cap each pixel belongs to. Rectangles, rounded rectangles and circles go through paint(), which
 * blends their edges and updates both cap maps; shadows, noise, checkers and text change colours
 * only. Later drawing covers earlier drawing, so the order of calls decides the picture and the
 * maps. Colours may leave the range 0 to 255 until bitmap() rounds and clamps them. The free
 * functions at the end take a finished bitmap through JPEG, a 216-colour palette or a doubling in
 * size, and one doubles a map to match.
 */
#include "painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <jpeglib.h>

namespace detecttest {

// Takes 0xRRGGBB, the reverse of the bitmaps' byte order: 0xFF8000 becomes red 255, green 128,
// blue 0.
Colour rgb(std::uint32_t hex)
{
    return {double((hex >> 16) & 0xFF), double((hex >> 8) & 0xFF), double(hex & 0xFF)};
}

// Negative levels darken. Nothing is clamped here, so shading back by the same amount restores the
// colour.
Colour shade(const Colour &colour, double levels)
{
    return {colour.r + levels, colour.g + levels, colour.b + levels};
}

// A share of 0 gives a and 1 gives b: from 100 to 200 with a share of 0.25 is 125.
Colour mix(const Colour &a, const Colour &b, double share)
{
    return {a.r + (b.r - a.r) * share, a.g + (b.g - a.g) * share, a.b + (b.b - a.b) * share};
}

// Both maps take their size from m_pixels, which therefore has to be declared before them in the
// class. -1 stands for no cap.
Painter::Painter(int width, int height, const Colour &ground)
    : m_width(width)
    , m_height(height)
    , m_pixels(std::size_t(width) * std::size_t(height), ground)
    , m_cap(m_pixels.size(), -1)
    , m_core(m_pixels.size(), -1)
{ }

// Only pixels within both the bounds and the canvas are visited, so bounds too small cut the shape
// off. The colour is asked once per pixel, the shape at 16 points of it. With a negative cap the
// maps stay as they are, so decoration keeps the number of the cap beneath.
void Painter::paint(const Box &bounds, const std::function<bool(double, double)> &inside,
                    const std::function<Colour(int, int)> &colour, int cap, double opacity)
{
    constexpr int Samples = 4;
    for (int y = std::max(bounds.y, 0); y < std::min(bounds.bottom(), m_height); ++y) {
        for (int x = std::max(bounds.x, 0); x < std::min(bounds.right(), m_width); ++x) {
            int in = 0;
            // The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel along each axis, evenly about
            // its centre.
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                    in += inside(x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples);
            if (in == 0)
                continue;
            const double share = double(in) / (Samples * Samples);
            Colour &pixel = at(x, y);
            // Coverage and opacity multiply: 8 of 16 samples at an opacity of 0.5 blend in a
            // quarter of the colour.
            pixel = mix(pixel, colour(x, y), share * opacity);
            const std::size_t i = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
            // A pixel the shape covers in part shows no cap wholly any more.
            if (cap >= 0 && 2 * in >= Samples * Samples)
                m_cap[i] = cap;
            // The core map needs all 16 samples, where the cap map needs 8. With 10 inside, the
            // pixel goes to this cap but leaves the core; with 5 it keeps its former owner, yet
            // loses its core mark too. Opacity plays no part.
            if (cap >= 0)
                m_core[i] = in == Samples * Samples ? cap : -1;
        }
    }
}

// Box sides lie on pixel borders, so all samples of a pixel count and the edges stay sharp.
void Painter::rect(const Box &box, const Colour &colour, int cap)
{
    paint(
        box, [](double, double) { return true; }, [&](int, int) { return colour; }, cap);
}

void Painter::roundRect(const Box &box, double radius, const Colour &colour, int cap)
{
    roundRect(
        box, radius, [&](int, int) { return colour; }, cap);
}

void Painter::roundRect(const Box &box, double radius,
                        const std::function<Colour(int, int)> &colour, int cap)
{
    const auto inside = [&](double x, double y) {
        // The distance beyond the inner rectangle, whose corners are the circles' centres.
        const double dx = std::max({box.x + radius - x, x - (box.right() - radius), 0.0});
        const double dy = std::max({box.y + radius - y, y - (box.bottom() - radius), 0.0});
        // Beside a straight side one of the distances is 0, so the circle only matters in the
        // corners. With the box's corner at (10, 10) and a radius of 4, the point (11, 11) has dx
        // = dy = 3, and 18 > 16 puts it outside.
        return dx * dx + dy * dy <= radius * radius;
    };
    paint(box, inside, colour, cap);
}

void Painter::circle(double cx, double cy, double radius, const Colour &colour, int cap)
{
    // Rounding the left side down can move the box by almost a pixel, so the width has 2 to spare.
    // Pixels without a sample inside are skipped by paint().
    const Box bounds {int(std::floor(cx - radius)), int(std::floor(cy - radius)),
                      int(std::ceil(2 * radius)) + 2, int(std::ceil(2 * radius)) + 2};
    paint(
        bounds,
        [&](double x, double y) {
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
        },
        [&](int, int) { return colour; }, cap);
}

void Painter::blurredRect(const Box &box, double sigma, const Colour &colour, double opacity)
{
    // A Gaussian is separable: the share of the rectangle a pixel's centre sees is the product
    // of what the blurred steps at its sides leave along each axis.
    const auto along = [&](double at, int from, int to) {
        const double s = sigma * std::sqrt(2.0);
        // Near 1 deep inside a wide rectangle and about 0.5 at its side, which makes about a
        // quarter at a corner. sigma divides here and must be above 0.
        return 0.5 * (std::erf((at - from) / s) - std::erf((at - to) / s));
    };
    // Past three sigmas a side leaves less than 0.2% of the colour, so the loops stop there.
    const int reach = int(std::ceil(3 * sigma));
    for (int y = std::max(box.y - reach, 0); y < std::min(box.bottom() + reach, m_height); ++y)
        for (int x = std::max(box.x - reach, 0); x < std::min(box.right() + reach, m_width); ++x) {
            const double share
                = along(x + 0.5, box.x, box.right()) * along(y + 0.5, box.y, box.bottom());
            at(x, y) = mix(at(x, y), colour, share * opacity);
        }
}

// The caller's generator moves on with each pixel drawn, three numbers apiece, so a further call
// continues the sequence instead of repeating the pattern.
void Painter::noise(const Box &box, int amplitude, std::mt19937 &random)
{
    std::uniform_int_distribution<int> offset(-amplitude, amplitude);
    for (int y = std::max(box.y, 0); y < std::min(box.bottom(), m_height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.right(), m_width); ++x) {
            Colour &pixel = at(x, y);
            pixel.r += offset(random);
            pixel.g += offset(random);
            pixel.b += offset(random);
        }
}

// Cells are counted from the canvas's corner, not the box's, so adjoining boxes continue one
// pattern. cell must not be 0.
void Painter::checker(const Box &box, const Colour &a, const Colour &b, int cell)
{
    for (int y = std::max(box.y, 0); y < std::min(box.bottom(), m_height); ++y)
        for (int x = std::max(box.x, 0); x < std::min(box.right(), m_width); ++x)
            at(x, y) = ((x / cell + y / cell) % 2) ? b : a;
}

namespace {

// The font, loaded once for all tests.
FT_Face legendFace()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l))
            throw std::runtime_error("FreeType does not start");
        return l;
    }();
    // Opened through the library, which must be initialised first. If either initialiser throws,
    // its static stays unset and the next call tries again.
    static FT_Face face = [] {
        FT_Face f = nullptr;
        const char *path = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
        if (FT_New_Face(library, path, 0, &f))
            throw std::runtime_error(std::string("cannot open the font ") + path);
        return f;
    }();
    return face;
}

// Calls `visit(x, y, coverage)` for each pixel of the text's ink, coverage from 0 to 1, its
// left at x and its baseline at y; returns the text's advance.
template<class Visit>
int forInk(const std::string &text, int x, int y, int size, const Visit &visit)
{
    FT_Face face = legendFace();
    // The face is shared, so the size is set anew for each text. A width of 0 means the same as
    // the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
    int pen = x;
    for (const char c : text) {
        // Each byte is one character code; the cast keeps bytes above 127 from turning negative. A
        // character that fails to load is left out and does not move the pen.
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot g = face->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // Rows lie pitch bytes apart, which can be more than the glyph's width.
                const int value = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                if (value > 0)
                    visit(pen + g->bitmap_left + int(col), y - g->bitmap_top + int(row),
                          value / 255.0);
            }
        // FreeType gives the advance in 64ths of a pixel: 640 moves the pen by 10.
        pen += int(g->advance.x >> 6);
    }
    return pen - x;
}

} // namespace

// Ink beyond the canvas is dropped, but the returned advance still counts the whole text.
int Painter::text(const std::string &text, int x, int y, int size, const Colour &colour)
{
    return forInk(text, x, y, size, [&](int px, int py, double coverage) {
        if (px >= 0 && py >= 0 && px < m_width && py < m_height)
            at(px, py) = mix(at(px, py), colour, coverage);
    });
}

// The box is relative to a pen at (0, 0) on the baseline, so ink above the baseline has a negative
// y.
Box Painter::inkBox(const std::string &text, int size)
{
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    forInk(text, 0, 0, size, [&](int px, int py, double) {
        left = std::min(left, px);
        top = std::min(top, py);
        right = std::max(right, px + 1);
        bottom = std::max(bottom, py + 1);
    });
    // Without ink, as for an empty text or spaces, the limits keep their crossed starting values
    // and the box is empty.
    return right < left ? Box {} : Box {left, top, right - left, bottom - top};
}

void Painter::centredText(const std::string &text, double cx, double cy, int size,
                          const Colour &colour)
{
    const Box ink = inkBox(text, size);
    // Taking off the ink's own offset centres what is seen, not the advance: with ink.x = 1, ink.w
    // = 10 and cx = 50 the pen starts at 44 and the ink fills columns 45 to 54.
    this->text(text, int(std::lround(cx - ink.x - ink.w / 2.0)),
               int(std::lround(cy - ink.y - ink.h / 2.0)), size, colour);
}

void Painter::textAt(const std::string &text, int left, int top, int size, const Colour &colour)
{
    const Box ink = inkBox(text, size);
    // With ink.y = -12 and top = 20 the baseline falls on 32, and the highest ink on row 20.
    this->text(text, left - ink.x, top - ink.y, size, colour);
}

image::TBitmap Painter::bitmap() const
{
    image::TBitmap picture(m_width, m_height, 24);
    // The bounds are long because lround returns long and clamp takes a single type.
    const auto level = [](double v) { return std::uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const Colour &c = m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
            picture.SetPixel(x, y, level(c.r) | level(c.g) << 8 | level(c.b) << 16);
        }
    return picture;
}

// Compresses in memory and decodes again, giving a picture of the same size with JPEG's losses.
// The standard error handler ends the program on a fatal error, so no call is checked.
image::TBitmap jpegCopy(const image::TBitmap &picture, int quality)
{
    const int width = picture.Width(), height = picture.Height();
    std::vector<unsigned char> rgbRows(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = picture.Pixel(x, y);
            unsigned char *p = &rgbRows[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }

    // Saved as a picture program saves a JPEG by default: 4:2:0 chroma, the standard tables.
    unsigned char *file = nullptr;
    unsigned long fileSize = 0;
    jpeg_compress_struct out {};
    jpeg_error_mgr errors {};
    out.err = jpeg_std_error(&errors);
    jpeg_create_compress(&out);
    // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to be freed
    // here.
    jpeg_mem_dest(&out, &file, &fileSize);
    out.image_width = JDIMENSION(width);
    out.image_height = JDIMENSION(height);
    out.input_components = 3;
    out.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before them, and the quality
    // after them.
    jpeg_set_defaults(&out);
    jpeg_set_quality(&out, quality, TRUE);
    jpeg_start_compress(&out, TRUE);
    while (out.next_scanline < out.image_height) {
        JSAMPROW row = &rgbRows[std::size_t(out.next_scanline) * std::size_t(width) * 3];
        jpeg_write_scanlines(&out, &row, 1);
    }
    // Writes out what is still buffered; only now do file and fileSize describe the complete JPEG.
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);

    jpeg_decompress_struct in {};
    in.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, file, fileSize);
    jpeg_read_header(&in, TRUE);
    // Reading the header sets the output colour space to a default, so the choice belongs between
    // that and the start of decompression.
    in.out_color_space = JCS_RGB;
    jpeg_start_decompress(&in);
    image::TBitmap back(width, height, 24);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    while (in.output_scanline < in.output_height) {
        const int y = int(in.output_scanline);
        JSAMPROW at = row.data();
        jpeg_read_scanlines(&in, &at, 1);
        for (int x = 0; x < width; ++x) {
            const unsigned char *p = &row[std::size_t(x) * 3];
            back.SetPixel(
                x, y, std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16);
        }
    }
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    // The decoder reads straight from this buffer, so it is released last.
    std::free(file);
    return back;
}

// Maps each channel to the nearest of six levels, 0 to 255 in steps of 51, and spreads the
// rounding error by Floyd-Steinberg dithering.
image::TBitmap webPaletteCopy(const image::TBitmap &picture)
{
    const int width = picture.Width(), height = picture.Height();
    std::vector<std::uint32_t> table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.push_back(std::uint32_t(51 * r) | std::uint32_t(51 * g) << 8
                                | std::uint32_t(51 * b) << 16);
    image::TBitmap out(width, height, 8, table);
    // The error of each channel, carried to the pixels not yet chosen.
    std::vector<double> error(std::size_t(width + 2) * 2 * 3, 0.0);
    // Two rows suffice, used in turn. The columns run from -1 to width, so errors pushed past
    // either side need no test.
    const auto err = [&](int row, int x, int channel) -> double & {
        return error[(std::size_t(row % 2) * std::size_t(width + 2) + std::size_t(x + 1)) * 3
                     + std::size_t(channel)];
    };
    for (int y = 0; y < height; ++y) {
        // The next row's slot still holds the errors of the row before this one.
        for (int x = -1; x <= width; ++x)
            for (int c = 0; c < 3; ++c)
                err(y + 1, x, c) = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = picture.Pixel(x, y);
            int index = 0;
            for (int c = 0; c < 3; ++c) {
                const double wanted = double((colour >> (8 * c)) & 0xFF) + err(y, x, c);
                const int step = int(std::clamp(std::lround(wanted / 51.0), 0L, 5L));
                // A value of 100 takes step 2, which is 102, and leaves -2: the pixel to the right
                // gets 7/16 of it, -0.875, and the row below the other 9/16.
                const double e = wanted - 51.0 * step;
                err(y, x + 1, c) += e * 7 / 16;
                err(y + 1, x - 1, c) += e * 3 / 16;
                err(y + 1, x, c) += e * 5 / 16;
                err(y + 1, x + 1, c) += e * 1 / 16;
                // Matches the table's order, red slowest and blue fastest: steps 2, 0 and 5 give
                // 72 + 0 + 5 = 77.
                index += step * (c == 0 ? 36 : c == 1 ? 6 : 1);
            }
            out.SetPixel(x, y, std::uint32_t(index));
        }
    }
    return out;
}

image::TBitmap doubled(const image::TBitmap &picture, bool bilinear)
{
    const int width = picture.Width(), height = picture.Height();
    image::TBitmap out(2 * width, 2 * height, 24);
    const auto channel = [](std::uint32_t c, int i) { return double((c >> (8 * i)) & 0xFF); };
    for (int y = 0; y < 2 * height; ++y)
        for (int x = 0; x < 2 * width; ++x) {
            if (!bilinear) {
                out.SetPixel(x, y, picture.Pixel(x / 2, y / 2));
                continue;
            }
            // The new pixel's centre in the old picture, between the four old centres around
            // it (the edges repeated).
            const double sx = (x + 0.5) / 2 - 0.5, sy = (y + 0.5) / 2 - 0.5;
            // floor, not a plain cast, because the first centre is negative: x = 0 gives sx =
            // -0.25, so x0 = -1 and fx = 0.75, and both columns clamp to 0.
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            const auto pixel = [&](int px, int py) {
                return picture.Pixel(std::clamp(px, 0, width - 1), std::clamp(py, 0, height - 1));
            };
            std::uint32_t result = 0;
            for (int i = 0; i < 3; ++i) {
                const double top
                    = channel(pixel(x0, y0), i) * (1 - fx) + channel(pixel(x0 + 1, y0), i) * fx;
                const double low = channel(pixel(x0, y0 + 1), i) * (1 - fx)
                    + channel(pixel(x0 + 1, y0 + 1), i) * fx;
                // The weights add up to 1, so the sum stays within 0 to 255 and needs no clamping.
                result |= std::uint32_t(std::lround(top * (1 - fy) + low * fy)) << (8 * i);
            }
            out.SetPixel(x, y, result);
        }
    return out;
}

// Repeats each entry in a 2 x 2 block, since cap numbers cannot be blended. The map must hold
// width * height entries, row by row.
std::vector<int> doubled(const std::vector<int> &map, int width, int height)
{
    std::vector<int> out(map.size() * 4);
    for (int y = 0; y < 2 * height; ++y)
        for (int x = 0; x < 2 * width; ++x)
            out[std::size_t(y) * std::size_t(2 * width) + std::size_t(x)]
                = map[std::size_t(y / 2) * std::size_t(width) + std::size_t(x / 2)];
    return out;
}

} // namespace detecttest
