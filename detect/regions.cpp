#include "regions.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace detect {

namespace {

// The first `width` colours of row y, compared only with each other: a stored pixel's three
// bytes as they lie, whatever their channel order, or an indexed pixel's colour.
void readRow(const image::TBitmap &picture, int width, int y, std::uint32_t *colours)
{
    if (picture.Indexed()) {
        for (int x = 0; x < width; ++x)
            colours[x] = picture.Pixel(x, y);
        return;
    }
    const std::uint8_t *p = picture.ScanLine(y);
    // Two pixels an eight-byte load, then one a four-byte load, as far as the `width` pixels
    // hold the bytes read; the last pixel by its bytes.
    int x = 0;
    for (; x + 3 <= width; x += 2, p += 6) {
        std::uint64_t bytes;
        std::memcpy(&bytes, p, 8);
        colours[x] = std::uint32_t(bytes) & 0xFFFFFF;
        colours[x + 1] = std::uint32_t(bytes >> 24) & 0xFFFFFF;
    }
    for (; x + 1 < width; ++x, p += 3) {
        std::uint32_t bytes;
        std::memcpy(&bytes, p, 4);
        colours[x] = bytes & 0xFFFFFF;
    }
    if (width > 0)
        colours[width - 1]
            = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}

// The set of run `i`, through parents that always lie before it in reading order.
std::uint32_t findRoot(Regions::Run *runs, std::uint32_t i)
{
    while (runs[i].region != int(i)) {
        const auto parent = std::uint32_t(runs[i].region);
        runs[i].region = runs[parent].region;
        i = parent;
    }
    return i;
}

} // namespace

Regions::Regions(const image::TBitmap &picture, int tolerance, int width, int height)
    : m_width(std::clamp(width, 0, std::max(picture.Width(), 0)))
    , m_height(std::clamp(height, 0, std::max(picture.Height(), 0)))
{
    if (m_width > MaxSide || m_height > MaxSide)
        throw std::length_error("the picture is larger than " + std::to_string(MaxSide)
                                + " pixels a side");
    findRuns(picture, tolerance);
    label();
}

void Regions::findRuns(const image::TBitmap &picture, int tolerance)
{
    const int width = m_width, height = m_height;
    // While the runs are found, a run's region field holds its parent in the sets of joined
    // runs: itself or a run before it. A drawn toolbar has a few dozen runs a row. A run is
    // flat when all its pixels are equal, as they always are without a tolerance.
    std::vector<Run> &runs = m_runs;
    runs.reserve(std::size_t(height) * std::size_t(width) / 4);
    m_up.reserve(runs.capacity());
    m_down.reserve(runs.capacity());
    m_rowStart.assign(std::size_t(height) + 1, 0);
    std::vector<std::uint32_t> buffers(2 * std::size_t(width));
    std::uint32_t *above = buffers.data(), *row = above + width;
    // The first colour of each run of the row above and of this row, and whether it is flat.
    std::vector<std::uint32_t> runColours(2 * std::size_t(width));
    std::vector<std::uint8_t> runFlat(2 * std::size_t(width));
    std::uint32_t *colourAbove = runColours.data(), *colour = colourAbove + width;
    std::uint8_t *flatAbove = runFlat.data(), *flat = flatAbove + width;
    // The bytes that hold the row's first `width` pixels (and, for fewer than 8 bits a pixel,
    // maybe some after them, which only makes two rows differ that could have been the same).
    const std::size_t rowBytes = std::min(
        picture.RowBytes(),
        picture.Indexed() ? (std::size_t(width) * std::size_t(picture.BitsPerPixel()) + 7) / 8
                          : 3 * std::size_t(width));
    for (int y = 0; y < height; ++y) {
        const std::size_t first = runs.size();
        // A row the same as the one above, as most rows of a drawn key are, repeats its runs,
        // each joined to the one above it.
        if (y > 0 && std::memcmp(picture.ScanLine(y), picture.ScanLine(y - 1), rowBytes) == 0) {
            const std::size_t firstAbove = m_rowStart[std::size_t(y) - 1];
            for (std::size_t i = firstAbove; i < first; ++i)
                runs.push_back({runs[i].x0, runs[i].x1, int(i)});
            m_rowStart[std::size_t(y) + 1] = runs.size();
            m_up.resize(runs.size());
            m_down.resize(runs.size());
            for (std::size_t i = firstAbove; i < first; ++i) {
                m_down[i] = std::uint16_t(i - firstAbove);
                m_up[i + (first - firstAbove)] = std::uint16_t(i - firstAbove);
            }
            continue;
        }
        readRow(picture, width, y, row);
        for (int x = 0; x < width;) {
            const int x0 = x++;
            bool even = true;
            for (;;) {
                // Two pixels a step while both equal the one before them.
                for (std::uint64_t before, at; x + 2 <= width; x += 2) {
                    std::memcpy(&before, row + x - 1, 8);
                    std::memcpy(&at, row + x, 8);
                    if (before != at)
                        break;
                }
                while (x < width && row[x] == row[x - 1])
                    ++x;
                if (x == width || tolerance == 0 || !sameColour(row[x], row[x - 1], tolerance))
                    break;
                even = false;
                ++x;
            }
            colour[runs.size() - first] = row[x0];
            flat[runs.size() - first] = even;
            runs.push_back({std::uint16_t(x0), std::uint16_t(x), int(runs.size())});
        }
        m_rowStart[std::size_t(y) + 1] = runs.size();
        m_up.resize(runs.size());
        m_down.resize(runs.size());
        if (y > 0) {
            // Each pair of runs that overlap across the row boundary, walked left to right:
            // joined when some column of the overlap joins them; for two flat runs, one column
            // tells.
            Run *const all = runs.data();
            const auto firstAbove = std::uint32_t(m_rowStart[std::size_t(y) - 1]);
            const Run *const top = all + firstAbove, *const bottom = all + first;
            std::uint16_t *const up = m_up.data() + first, *const down = m_down.data() + firstAbove;
            const std::uint32_t aEnd = std::uint32_t(first) - firstAbove;
            std::uint32_t a = 0, b = 0;
            up[0] = 0;
            down[0] = 0;
            int aEndX = top[0].x1, bEndX = bottom[0].x1;
            for (;;) {
                bool joined;
                if (flatAbove[a] & flat[b]) {
                    joined = colourAbove[a] == colour[b]
                        || (tolerance > 0 && sameColour(colourAbove[a], colour[b], tolerance));
                } else {
                    joined = false;
                    const int end = std::min(aEndX, bEndX);
                    for (int x = std::max(top[a].x0, bottom[b].x0); x < end && !joined; ++x)
                        joined = sameColour(above[x], row[x], tolerance);
                }
                if (joined) {
                    const std::uint32_t i = firstAbove + a, j = std::uint32_t(first) + b;
                    const std::uint32_t root = findRoot(all, i);
                    if (all[j].region == int(j)) {
                        all[j].region = int(root);
                    } else {
                        const std::uint32_t other = findRoot(all, j);
                        all[std::max(root, other)].region = int(std::min(root, other));
                    }
                }
                // The run that ends first gives way to the next; both rows end together.
                const bool nextB = bEndX <= aEndX;
                if (aEndX <= bEndX) {
                    if (++a == aEnd)
                        break;
                    down[a] = std::uint16_t(b + nextB);
                    aEndX = top[a].x1;
                }
                if (nextB) {
                    ++b;
                    up[b] = std::uint16_t(a);
                    bEndX = bottom[b].x1;
                }
            }
        }
        std::swap(above, row);
        std::swap(colourAbove, colour);
        std::swap(flatAbove, flat);
    }
}

void Regions::label()
{
    const int width = m_width, height = m_height;
    std::vector<Run> &runs = m_runs;
    const std::vector<std::size_t> &rowStart = m_rowStart;
    m_regions.reserve(runs.size() / 4);
    // Parents lie before their runs, so one pass in order turns every parent into the region
    // of its run; a new region starts at each run that is its own parent.
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = rowStart[std::size_t(y)]; i < rowStart[std::size_t(y) + 1]; ++i) {
            Run &run = runs[i];
            const int x0 = run.x0, x1 = run.x1;
            if (run.region == int(i)) {
                run.region = int(m_regions.size());
                m_regions.push_back({{x0, y, x1 - x0, 1}, x1 - x0, 0, 1});
                continue;
            }
            run.region = runs[std::size_t(run.region)].region;
            Region &region = m_regions[std::size_t(run.region)];
            Box &box = region.box;
            if (x0 < box.x) {
                box.w += box.x - x0;
                box.x = x0;
            }
            box.w = std::max(box.w, x1 - box.x);
            box.h = y + 1 - box.y;
            region.pixels += x1 - x0;
            ++region.runs;
        }
    }
    // The border: the first and the last row whole, the first and the last column.
    for (int y = 0; y < height && width > 0; ++y) {
        const std::size_t first = rowStart[std::size_t(y)], last = rowStart[std::size_t(y) + 1] - 1;
        if (y == 0 || y == height - 1) {
            for (std::size_t i = first; i <= last; ++i)
                m_regions[std::size_t(runs[i].region)].borderPixels += runs[i].x1 - runs[i].x0;
        } else {
            ++m_regions[std::size_t(runs[first].region)].borderPixels;
            m_regions[std::size_t(runs[last].region)].borderPixels += width > 1;
        }
    }

    // The runs grouped by region, each group in reading order.
    m_regionStart.assign(m_regions.size() + 1, 0);
    for (std::size_t r = 0; r < m_regions.size(); ++r)
        m_regionStart[r + 1] = m_regionStart[r] + std::uint32_t(m_regions[r].runs);
    std::vector<std::uint32_t> next(m_regionStart.begin(), m_regionStart.end() - 1);
    m_regionRuns.resize(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
        m_regionRuns[next[std::size_t(runs[i].region)]++] = std::uint32_t(i);

    int most = -1;
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        if (m_regions[r].borderPixels > most) {
            most = m_regions[r].borderPixels;
            m_background = int(r);
        }
    }
}

std::span<const Regions::Run> Regions::rowFrom(int y, int x) const
{
    const std::span<const Run> runs = row(y);
    const auto found = std::upper_bound(runs.begin(), runs.end(), x,
                                        [](int at, const Run &run) { return at < run.x1; });
    return runs.subspan(std::size_t(found - runs.begin()));
}

void Regions::holes(int region, std::vector<Hole> &holes, HoleScratch &scratch) const
{
    const Region &r = m_regions[std::size_t(region)];
    const Box &box = r.box;
    // With one run a row every gap is on the box's edge.
    if (r.pixels == box.w * box.h || r.runs == box.h)
        return;

    // The gaps between the region's runs inside its box, row by row. A gap on the box's edge
    // is outside, and so is every gap an 8-connected path of gaps leads to from there; the
    // gaps never reached are enclosed.
    auto &gaps = scratch.gaps;
    auto &rowFirst = scratch.rowFirst;
    auto &pending = scratch.pending;
    gaps.clear();
    rowFirst.clear();
    pending.clear();
    const std::span<const std::uint32_t> own = runsOf(region);
    const bool flat = box.h <= 2;
    int y = box.y;
    for (std::size_t i = 0; i < own.size();) {
        while (m_rowStart[std::size_t(y) + 1] <= own[i])
            ++y;
        const std::size_t rowEnd = m_rowStart[std::size_t(y) + 1];
        const Run *run = &m_runs[own[i]];
        const bool edgeRow = flat || y == box.y || y == box.bottom() - 1;
        rowFirst.push_back(gaps.size());
        if (run->x0 > box.x)
            gaps.push_back({{y, box.x, run->x0}, {}, true});
        for (++i; i < own.size() && own[i] < rowEnd; ++i) {
            const Run &next = m_runs[own[i]];
            // Two runs of the region side by side (a step of a gradient that the region goes
            // round through another row) leave no pixel between them: no gap, which the
            // search for a way out could otherwise pass through as if it touched its
            // neighbours.
            if (next.x0 > run->x1)
                gaps.push_back({{y, run->x1, next.x0}, {own[i - 1] + 1, own[i]}, edgeRow});
            run = &next;
        }
        if (run->x1 < box.right())
            gaps.push_back({{y, run->x1, box.right()}, {}, true});
    }
    rowFirst.push_back(gaps.size());

    for (std::size_t g = 0; g < gaps.size(); ++g)
        if (gaps[g].outside)
            pending.push_back(g);
    while (!pending.empty()) {
        const Span gap = gaps[pending.back()].span;
        pending.pop_back();
        for (const int next : {gap.y - 1, gap.y + 1}) {
            if (next < box.y || next >= box.bottom())
                continue;
            const std::size_t row = std::size_t(next - box.y);
            for (std::size_t h = rowFirst[row]; h < rowFirst[row + 1]; ++h) {
                auto &other = gaps[h];
                if (!other.outside && other.span.x0 <= gap.x1 && gap.x0 <= other.span.x1) {
                    other.outside = true;
                    pending.push_back(h);
                }
            }
        }
    }
    for (const auto &gap : gaps)
        if (!gap.outside)
            holes.push_back(gap.hole);
}

} // namespace detect
