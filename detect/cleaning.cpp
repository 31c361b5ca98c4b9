#include "cleaning.h"

#include "regions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace detect {

namespace {

// The bounds of a smoothed picture's tolerance (toleranceOf).
constexpr int LeastNoisyTolerance = 16, MostNoisyTolerance = 32;

int largestChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// Sums of each channel and of its squares over every rectangle from the top left corner, so
// that a square's mean and variance take a few look-ups.
class Sums
{
public:
    Sums(const std::vector<std::uint32_t> &colours, int width, int height)
        : m_stride(std::size_t(width) + 1)
        , m_sums((std::size_t(height) + 1) * m_stride)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c
                    = colours[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                const Entry &left = at(x, y + 1), &up = at(x + 1, y), &corner = at(x, y);
                Entry &e = at(x + 1, y + 1);
                for (int i = 0; i < 3; ++i) {
                    const std::uint64_t v = (c >> (8 * i)) & 0xFF;
                    e.sum[i] = v + left.sum[i] + up.sum[i] - corner.sum[i];
                    e.squares[i] = v * v + left.squares[i] + up.squares[i] - corner.squares[i];
                }
            }
    }

    // The variance of [x0, x1) x [y0, y1), summed over the channels, and its mean colour.
    double variance(int x0, int y0, int x1, int y1, std::array<double, 3> &mean) const
    {
        const double n = double(x1 - x0) * double(y1 - y0);
        const Entry &a = at(x1, y1), &b = at(x0, y1), &c = at(x1, y0), &d = at(x0, y0);
        double variance = 0;
        for (int i = 0; i < 3; ++i) {
            const double m = double(a.sum[i] - b.sum[i] - c.sum[i] + d.sum[i]) / n;
            mean[std::size_t(i)] = m;
            variance
                += double(a.squares[i] - b.squares[i] - c.squares[i] + d.squares[i]) / n - m * m;
        }
        return variance;
    }

private:
    struct Entry
    {
        std::array<std::uint64_t, 3> sum {}, squares {};
    };
    const Entry &at(int x, int y) const
    {
        return m_sums[std::size_t(y) * m_stride + std::size_t(x)];
    }
    Entry &at(int x, int y) { return m_sums[std::size_t(y) * m_stride + std::size_t(x)]; }

    std::size_t m_stride;
    std::vector<Entry> m_sums;
};

// Whether pixel (x, y) of `colours` stands out from its neighbours on either side, across or
// down, by more than `by` in a channel: off the line between them, as a pixel of noise is and
// a gradient's is not.
bool rough(const std::vector<std::uint32_t> &colours, int w, int h, int x, int y, int by)
{
    const auto at = [&](int px, int py) {
        return colours[std::size_t(py) * std::size_t(w) + std::size_t(px)];
    };
    const std::uint32_t c = at(x, y);
    const bool across = x > 0 && x + 1 < w, down = y > 0 && y + 1 < h;
    const std::uint32_t l = across ? at(x - 1, y) : c, r = across ? at(x + 1, y) : c;
    const std::uint32_t u = down ? at(x, y - 1) : c, d = down ? at(x, y + 1) : c;
    for (int shift = 0; shift < 24; shift += 8) {
        const auto channel = [shift](std::uint32_t v) { return int((v >> shift) & 0xFF); };
        const int twice = 2 * channel(c);
        if (std::abs(twice - channel(l) - channel(r)) > by
            || std::abs(twice - channel(u) - channel(d)) > by)
            return true;
    }
    return false;
}

// The specks of `colours` smoothed over squares of `side` pixels: each to the mean colour of
// the calmest of the four squares that have it in a corner. Near the picture's edges a square
// slides inwards, keeping its size, so that its mean is as calm as anywhere else.
std::vector<std::uint32_t> smoothed(const std::vector<std::uint32_t> &colours,
                                    const std::vector<std::uint8_t> &speck, int w, int h, int side)
{
    const Sums sums(colours, w, h);
    std::vector<std::uint32_t> result = colours;
    const int reach = side - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (!speck[i])
                continue;
            double calmest = -1;
            std::array<double, 3> best {}, mean {};
            for (const int right : {0, 1})
                for (const int down : {0, 1}) {
                    const int x0 = std::max(std::min(right ? x : x - reach, w - side), 0);
                    const int y0 = std::max(std::min(down ? y : y - reach, h - side), 0);
                    const double variance = sums.variance(x0, y0, std::min(x0 + side, w),
                                                          std::min(y0 + side, h), mean);
                    if (calmest < 0 || variance < calmest) {
                        calmest = variance;
                        best = mean;
                    }
                }
            std::uint32_t colour = 0;
            for (int c = 0; c < 3; ++c)
                colour |= std::uint32_t(std::clamp(int(best[std::size_t(c)] + 0.5), 0, 255))
                    << (8 * c);
            result[i] = colour;
        }
    return result;
}

// The tolerance for smoothed specks: what neighbours that were both specks still differ by
// (three in four pairs by no more than `spread` in any channel), twice over, beyond the flat
// tolerance; within bounds that keep a ground from drifting into the faces on it.
int toleranceOf(const std::vector<std::uint32_t> &smoothed, const std::vector<std::uint8_t> &speck,
                int w, int h)
{
    std::vector<std::size_t> counts(256, 0);
    std::size_t pairs = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(w) + std::size_t(x);
            if (!speck[i])
                continue;
            if (x + 1 < w && speck[i + 1]) {
                ++counts[std::size_t(largestChannelDifference(smoothed[i], smoothed[i + 1]))];
                ++pairs;
            }
            if (y + 1 < h && speck[i + std::size_t(w)]) {
                ++counts[std::size_t(
                    largestChannelDifference(smoothed[i], smoothed[i + std::size_t(w)]))];
                ++pairs;
            }
        }
    int spread = 0;
    for (std::size_t seen = 0; spread < 255 && 4 * (seen + counts[std::size_t(spread)]) < 3 * pairs;
         ++spread)
        seen += counts[std::size_t(spread)];
    return std::clamp(FlatTolerance + 2 * spread, LeastNoisyTolerance, MostNoisyTolerance);
}

} // namespace

Cleaning clean(const image::TBitmap &picture, int width, int height)
{
    const Regions exact(picture, 0, width, height);
    const int w = exact.width(), h = exact.height();
    const std::size_t area = std::size_t(w) * std::size_t(h);
    std::vector<std::uint32_t> colours(area);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            colours[std::size_t(y) * std::size_t(w) + std::size_t(x)] = picture.Pixel(x, y);
    std::vector<std::uint8_t> speck(area, 0);
    std::size_t roughSpecks = 0;
    for (int y = 0; y < h; ++y)
        for (const Regions::Run &run : exact.row(y)) {
            if (exact.regions()[std::size_t(run.region)].pixels >= SpeckPixels)
                continue;
            for (int x = run.x0; x < run.x1; ++x) {
                speck[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
                roughSpecks += rough(colours, w, h, x, y, FlatTolerance);
            }
        }
    Cleaning cleaning;
    if (4 * roughSpecks < area)
        return cleaning;

    // Noise too strong for the small squares leaves most of the picture rough beyond the
    // tolerance it asks for: then the larger squares, whatever thin gaps they lose.
    std::vector<std::uint32_t> result = smoothed(colours, speck, w, h, SmoothingSide);
    int tolerance = toleranceOf(result, speck, w, h);
    std::size_t stillRough = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            stillRough += rough(result, w, h, x, y, tolerance);
    if (2 * stillRough > area) {
        result = smoothed(colours, speck, w, h, StrongSmoothingSide);
        tolerance = toleranceOf(result, speck, w, h);
    }

    cleaning.noisy = true;
    cleaning.tolerance = tolerance;
    cleaning.smoothed = image::TBitmap(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cleaning.smoothed.SetPixel(x, y,
                                       result[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
    return cleaning;
}

} // namespace detect
