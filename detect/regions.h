#pragma once

#include "platform/rect.h"

#include "image/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// A picture split into its regions of one colour, the ground on which key caps are found: every
// pixel belongs to one 4-connected region, and every region has its box, its size and how much
// of the picture's border it covers.
namespace detect {

// A rectangle of pixels; right and bottom are exclusive.
using Box = platform::Rect;

// Whether two colours (0x00BBGGRR) are of one colour: no channel differs by more than
// `tolerance`.
inline bool sameColour(std::uint32_t a, std::uint32_t b, int tolerance)
{
    if (a == b)
        return true;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// A row's stretch of pixels: [x0, x1) of row y.
struct Span
{
    int y = 0;
    int x0 = 0;
    int x1 = 0;
    friend bool operator==(const Span &, const Span &) = default;
};

// The regions are kept as runs, the stretches of a row that lie in one region: a toolbar's flat
// faces make few of them, so that all the finder's work goes by runs, not by pixels.
class Regions
{
public:
    // Pictures are at most 32768 pixels a side (the BMP and PNG readers' bound), so a run's
    // columns fit in 16 bits; a run is 8 bytes, as a picture of noise has one a pixel. Its row
    // is known from where it lies (rowOf, forRunsOf).
    struct Run
    {
        std::uint16_t x0;
        std::uint16_t x1; // exclusive
        int region;
    };
    static constexpr int MaxSide = 32768;
    struct Region
    {
        Box box;
        int pixels = 0;
        int borderPixels = 0; // pixels on the picture's outermost rows and columns
        int runs = 0;
    };
    // A stretch of a row that a region encloses, between two of its own runs: the runs
    // [firstRun, endRun) of other regions (span() tells where they lie).
    struct Hole
    {
        std::uint32_t firstRun = 0;
        std::uint32_t endRun = 0;
    };

    // Splits the picture: two 4-neighbours are joined when they are of one colour, so a region
    // may drift through a gradient whose steps stay within the tolerance. Regions are numbered
    // in the reading order of their first pixels. Throws std::length_error for a picture wider
    // or taller than MaxSide.
    Regions(const image::TBitmap &picture, int tolerance)
        : Regions(picture, tolerance, picture.Width(), picture.Height())
    { }
    // The same for the first `width` columns of the first `height` rows only (at most the
    // picture's): the rest of the picture is never read.
    Regions(const image::TBitmap &picture, int tolerance, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<Region> &regions() const { return m_regions; }
    // The region that covers the most border pixels (the first of those in reading order); -1
    // for an empty picture.
    int background() const { return m_background; }

    // All runs, row after row, each row left to right.
    const Run &run(std::size_t index) const { return m_runs[index]; }
    // The runs of row y, left to right.
    std::span<const Run> row(int y) const
    {
        return {m_runs.data() + m_rowStart[std::size_t(y)],
                m_runs.data() + m_rowStart[std::size_t(y) + 1]};
    }
    // The runs of row y from the one that holds column x on.
    std::span<const Run> rowFrom(int y, int x) const;
    int regionAt(int x, int y) const { return rowFrom(y, x).front().region; }
    // The row of run `index`.
    int rowOf(std::size_t index) const
    {
        return int(std::upper_bound(m_rowStart.begin(), m_rowStart.end(), index)
                   - m_rowStart.begin())
            - 1;
    }
    // The runs of `region` (their indices for run()), in reading order.
    std::span<const std::uint32_t> runsOf(int region) const
    {
        return {m_regionRuns.data() + m_regionStart[std::size_t(region)],
                m_regionRuns.data() + m_regionStart[std::size_t(region) + 1]};
    }
    // Calls `visit(index, run, y)` for each run of `region`, in reading order.
    template<class Visit> void forRunsOf(int region, const Visit &visit) const
    {
        int y = m_regions[std::size_t(region)].box.y;
        for (const std::uint32_t at : runsOf(region)) {
            while (m_rowStart[std::size_t(y) + 1] <= at)
                ++y;
            visit(at, m_runs[at], y);
        }
    }

    // Scratch space for holes(), kept between calls so that finding the holes of many regions
    // allocates once.
    struct HoleScratch
    {
        struct Gap
        {
            Span span;
            Hole hole;
            bool outside = false;
        };
        std::vector<Gap> gaps;
        std::vector<std::size_t> rowFirst;
        std::vector<std::size_t> pending;
    };
    // What `region` wholly encloses: the stretches of pixels of other regions from which no
    // 8-connected path of pixels not in it leads out of its box. Appended to `holes` in reading
    // order.
    void holes(int region, std::vector<Hole> &holes, HoleScratch &scratch) const;
    std::vector<Hole> holes(int region) const
    {
        std::vector<Hole> result;
        HoleScratch scratch;
        holes(region, result, scratch);
        return result;
    }

    Span span(const Hole &hole) const
    {
        return {rowOf(hole.firstRun), m_runs[hole.firstRun].x0, m_runs[hole.endRun - 1].x1};
    }

    // Calls `visit(other)` for the region of every run 4-adjacent to a run of `region` (a
    // region may come more than once).
    template<class Visit> void forNeighbours(int region, const Visit &visit) const
    {
        forRunsOf(region, [&](std::uint32_t at, const Run &span, int y) {
            if (span.x0 > 0)
                visit(m_runs[at - 1].region);
            if (span.x1 < m_width)
                visit(m_runs[at + 1].region);
            // A run of the region itself over the whole run hides every other neighbour there.
            const auto covered = [&](std::size_t i) {
                return m_runs[i].region == region && m_runs[i].x0 <= span.x0
                    && m_runs[i].x1 >= span.x1;
            };
            if (y > 0) {
                const std::size_t from = m_rowStart[std::size_t(y) - 1] + m_up[at];
                if (!covered(from))
                    for (std::size_t i = from; i < m_rowStart[std::size_t(y)]; ++i) {
                        if (m_runs[i].x0 >= span.x1)
                            break;
                        visit(m_runs[i].region);
                    }
            }
            if (y + 1 < m_height) {
                const std::size_t from = m_rowStart[std::size_t(y) + 1] + m_down[at];
                if (!covered(from))
                    for (std::size_t i = from; i < m_rowStart[std::size_t(y) + 2]; ++i) {
                        if (m_runs[i].x0 >= span.x1)
                            break;
                        visit(m_runs[i].region);
                    }
            }
        });
    }

private:
    void findRuns(const image::TBitmap &picture, int tolerance);
    void label();

    int m_width = 0;
    int m_height = 0;
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_rowStart; // row y's runs: [m_rowStart[y], m_rowStart[y + 1])
    std::vector<Region> m_regions;
    std::vector<std::uint32_t> m_regionRuns; // the runs again, region after region
    std::vector<std::uint32_t> m_regionStart;
    // For each run, the first run it overlaps in the row above and in the row below, counted
    // from the first run of that row.
    std::vector<std::uint16_t> m_up, m_down;
    int m_background = -1;
};

} // namespace detect
