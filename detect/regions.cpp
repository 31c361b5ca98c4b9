#include "regions.h"

#include <algorithm>
#include <cstring>

namespace detect {

Box Box::united(const Box &other) const
{
    if (w <= 0)
        return other;
    if (other.w <= 0)
        return *this;
    const int left = std::min(x, other.x), top = std::min(y, other.y);
    return {left, top, std::max(right(), other.right()) - left,
            std::max(bottom(), other.bottom()) - top};
}

namespace {

// Row y's colours, compared only with each other: the three bytes of a stored pixel as they
// lie (channel order does not matter to sameColour), or an indexed pixel's colour.
void readRow(const platform::TBitmap &picture, int y, std::vector<std::uint32_t> &colours)
{
    const int width = picture.Width();
    if (picture.Indexed()) {
        for (int x = 0; x < width; ++x)
            colours[std::size_t(x)] = picture.Pixel(x, y);
        return;
    }
    const std::uint8_t *p = picture.ScanLine(y);
    // Four bytes a load where a fourth one follows in the row; the last pixel by its bytes.
    for (int x = 0; x + 1 < width; ++x, p += 3) {
        std::uint32_t bytes;
        std::memcpy(&bytes, p, 4);
        colours[std::size_t(x)] = bytes & 0xFFFFFF;
    }
    if (width > 0)
        colours[std::size_t(width) - 1]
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

Regions::Regions(const platform::TBitmap &picture, int tolerance)
    : m_width(std::max(picture.Width(), 0))
    , m_height(std::max(picture.Height(), 0))
{
    const int width = m_width, height = m_height;
    std::vector<std::uint32_t> above(static_cast<std::size_t>(width)),
        colours(static_cast<std::size_t>(width));
    // While the runs are found, a run's region field holds its parent in the sets of joined
    // runs: itself or a run before it. A drawn toolbar has a few dozen runs a row.
    std::vector<Run> runs;
    runs.reserve(std::size_t(height) * 32);
    std::vector<std::size_t> rowStart(std::size_t(height) + 1, 0);
    for (int y = 0; y < height; ++y) {
        readRow(picture, y, colours);
        const std::uint32_t *c = colours.data();
        const std::size_t first = runs.size();
        for (int x = 0; x < width;) {
            const int x0 = x++;
            while (
                x < width
                && (c[x] == c[x - 1] || (tolerance > 0 && sameColour(c[x], c[x - 1], tolerance))))
                ++x;
            runs.push_back({x0, x, int(runs.size())});
        }
        rowStart[std::size_t(y) + 1] = runs.size();
        if (y == 0) {
            std::swap(above, colours);
            continue;
        }
        // Each pair of runs that overlap across the row boundary, walked left to right: joined
        // when some column of the overlap joins them. Without a tolerance a run has one colour,
        // and one column tells.
        Run *const all = runs.data();
        const std::uint32_t *a = above.data();
        std::uint32_t i = std::uint32_t(rowStart[std::size_t(y) - 1]), j = std::uint32_t(first);
        const auto iEnd = std::uint32_t(first), jEnd = std::uint32_t(runs.size());
        m_up.resize(jEnd);
        m_down.resize(jEnd);
        m_up[j] = i;
        m_down[i] = j;
        while (i < iEnd && j < jEnd) {
            const int end = std::min(all[i].x1, all[j].x1);
            for (int x = std::max(all[i].x0, all[j].x0); x < end; ++x) {
                if (a[x] == c[x] || (tolerance > 0 && sameColour(a[x], c[x], tolerance))) {
                    const std::uint32_t top = findRoot(all, i);
                    if (all[j].region == int(j)) {
                        all[j].region = int(top);
                    } else {
                        const std::uint32_t other = findRoot(all, j);
                        all[std::max(top, other)].region = int(std::min(top, other));
                    }
                    break;
                }
                if (tolerance == 0)
                    break;
            }
            if (all[i].x1 == end && ++i < iEnd)
                m_down[i] = j + (all[j].x1 == end);
            if (all[j].x1 == end && ++j < jEnd)
                m_up[j] = i;
        }
        std::swap(above, colours);
    }

    // Parents lie before their runs, so one pass in order turns every parent into the region
    // of its run; a new region starts at each run that is its own parent.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        Run &run = runs[i];
        if (run.region == int(i)) {
            run.region = int(m_regions.size());
            m_regions.push_back({{run.x0, 0, 0, 0}, 0, 0, 0, 0});
        } else {
            run.region = runs[std::size_t(run.region)].region;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = rowStart[std::size_t(y)]; i < rowStart[std::size_t(y) + 1]; ++i) {
            const Run &run = runs[i];
            Region &region = m_regions[std::size_t(run.region)];
            Box &box = region.box;
            if (region.runs++ == 0) {
                box = {run.x0, y, 0, 0};
                region.seed = run.x0 + width * y;
            }
            if (run.x0 < box.x) {
                box.w += box.x - run.x0;
                box.x = run.x0;
            }
            box.w = std::max(box.w, run.x1 - box.x);
            box.h = y + 1 - box.y;
            region.pixels += run.x1 - run.x0;
        }
        // The border: the first and the last row whole, the first and the last column.
        const std::size_t first = rowStart[std::size_t(y)], last = rowStart[std::size_t(y) + 1] - 1;
        if (y == 0 || y == height - 1) {
            for (std::size_t i = first; i <= last; ++i)
                m_regions[std::size_t(runs[i].region)].borderPixels += runs[i].x1 - runs[i].x0;
        } else if (width > 0) {
            ++m_regions[std::size_t(runs[first].region)].borderPixels;
            m_regions[std::size_t(runs[last].region)].borderPixels += width > 1;
        }
    }

    // The runs grouped by region, each group in reading order.
    m_spanStart.assign(m_regions.size() + 1, 0);
    for (std::size_t r = 0; r < m_regions.size(); ++r)
        m_spanStart[r + 1] = m_spanStart[r] + std::size_t(m_regions[r].runs);
    std::vector<std::size_t> next(m_spanStart.begin(), m_spanStart.end() - 1);
    m_spans.resize(runs.size());
    m_spanRun.resize(runs.size());
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = rowStart[std::size_t(y)]; i < rowStart[std::size_t(y) + 1]; ++i) {
            const std::size_t at = next[std::size_t(runs[i].region)]++;
            m_spans[at] = {y, runs[i].x0, runs[i].x1};
            m_spanRun[at] = i;
        }
    }
    m_up.resize(runs.size());
    m_down.resize(runs.size());
    m_runs = std::move(runs);
    m_rowStart = std::move(rowStart);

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
    const std::size_t first = m_spanStart[std::size_t(region)];
    const std::size_t end = m_spanStart[std::size_t(region) + 1];
    const bool flat = box.h <= 2;
    for (std::size_t i = first; i < end;) {
        const int y = m_spans[i].y;
        const bool edgeRow = flat || y == box.y || y == box.bottom() - 1;
        rowFirst.push_back(gaps.size());
        if (m_spans[i].x0 > box.x)
            gaps.push_back({{{y, box.x, m_spans[i].x0}}, true});
        for (++i; i < end && m_spans[i].y == y; ++i)
            gaps.push_back(
                {{{y, m_spans[i - 1].x1, m_spans[i].x0}, m_spanRun[i - 1] + 1, m_spanRun[i]},
                 edgeRow});
        if (m_spans[i - 1].x1 < box.right())
            gaps.push_back({{{y, m_spans[i - 1].x1, box.right()}}, true});
    }
    rowFirst.push_back(gaps.size());

    for (std::size_t g = 0; g < gaps.size(); ++g)
        if (gaps[g].outside)
            pending.push_back(g);
    while (!pending.empty()) {
        const Span gap = gaps[pending.back()].hole.span;
        pending.pop_back();
        for (const int next : {gap.y - 1, gap.y + 1}) {
            if (next < box.y || next >= box.bottom())
                continue;
            const std::size_t row = std::size_t(next - box.y);
            for (std::size_t h = rowFirst[row]; h < rowFirst[row + 1]; ++h) {
                auto &other = gaps[h];
                if (!other.outside && other.hole.span.x0 <= gap.x1
                    && gap.x0 <= other.hole.span.x1) {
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
