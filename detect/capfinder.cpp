#include "capfinder.h"

#include <algorithm>
#include <utility>

namespace detect {

namespace {

// A cap as the finder has it so far.
struct Found
{
    int region = 0;
    int fill = 0;
    Box face; // the box of the region with its holes
    std::vector<int> legends; // drawn against its edge: in its box and touching it, not enclosed
    std::vector<int> pieces; // regions of its own outline or bevel
    bool withPieces = true;
    std::vector<Box> zones;
    Box bounds; // of the zones
    bool leftOut = false;
};

// How far around its face a cap's outline or bevel pieces may lie: a third of its smaller side.
int reachOf(const Found &cap)
{
    return std::max(1, std::min(cap.face.w, cap.face.h) / 3);
}

bool zonesOverlap(const Found &a, const Found &b)
{
    for (const Box &p : a.zones)
        for (const Box &q : b.zones)
            if (p.overlaps(q))
                return true;
    return false;
}

// What each region encloses, worked out when first asked for: most regions are never asked,
// being too small or inside a cap found before them.
class Enclosures
{
public:
    struct Enclosure
    {
        std::size_t first = 0, end = 0; // its holes in m_holes
        int fill = 0; // the region's pixels and its holes
    };

    explicit Enclosures(const Regions &regions)
        : m_regions(regions)
        , m_slot(regions.regions().size(), -1)
    {
        m_holes.reserve(std::size_t(regions.height()) * 16);
    }

    void reserve(std::size_t count) { m_enclosures.reserve(count); }

    const Enclosure &operator()(int r)
    {
        int &slot = m_slot[std::size_t(r)];
        if (slot < 0) {
            Enclosure e;
            e.first = m_holes.size();
            m_regions.holes(r, m_holes, m_scratch);
            e.end = m_holes.size();
            e.fill = m_regions.regions()[std::size_t(r)].pixels;
            for (std::size_t h = e.first; h < e.end; ++h)
                e.fill += m_regions.run(m_holes[h].endRun - 1).x1
                    - m_regions.run(m_holes[h].firstRun).x0;
            slot = int(m_enclosures.size());
            m_enclosures.push_back(e);
        }
        return m_enclosures[std::size_t(slot)];
    }

    int fill(int r) { return (*this)(r).fill; }

    // Calls `visit` for each region in the holes of `r`, once a run.
    template<class Visit> void forEnclosed(int r, const Visit &visit)
    {
        const Enclosure e = (*this)(r);
        for (std::size_t h = e.first; h < e.end; ++h)
            for (std::size_t i = m_holes[h].firstRun; i < m_holes[h].endRun; ++i)
                visit(m_regions.run(i).region);
    }

private:
    const Regions &m_regions;
    std::vector<Regions::Hole> m_holes;
    Regions::HoleScratch m_scratch;
    std::vector<Enclosure> m_enclosures;
    std::vector<int> m_slot; // a region's entry in m_enclosures; -1 until asked for
};

// The caps found so far by the tiles of the picture that their faces cover, so that a region
// asks only the caps near it whether it lies in one's face: a list of caps a tile, linked
// through m_tiled from the tile's last.
class FaceTiles
{
public:
    FaceTiles(int width, int height)
        : m_across((width + Side - 1) / Side)
        , m_last(std::size_t(m_across) * std::size_t((height + Side - 1) / Side), -1)
    { }

    void add(int cap, const Box &face)
    {
        for (int y = face.y / Side; y <= (face.bottom() - 1) / Side; ++y)
            for (int x = face.x / Side; x <= (face.right() - 1) / Side; ++x) {
                int &last = m_last[tileOf(x * Side, y * Side)];
                m_tiled.emplace_back(cap, last);
                last = int(m_tiled.size()) - 1;
            }
    }

    // Whether `test(cap)` holds for one of the caps whose faces cover the tile of pixel (x, y).
    template<class Test> bool any(int x, int y, const Test &test) const
    {
        for (int at = m_last[tileOf(x, y)]; at >= 0; at = m_tiled[std::size_t(at)].second)
            if (test(m_tiled[std::size_t(at)].first))
                return true;
        return false;
    }

private:
    static constexpr int Side = 16;

    std::size_t tileOf(int x, int y) const
    {
        return std::size_t(y / Side) * std::size_t(m_across) + std::size_t(x / Side);
    }

    int m_across;
    std::vector<int> m_last; // a tile's last entry in m_tiled; -1: none
    std::vector<std::pair<int, int>> m_tiled; // a cap and the entry before it in its tile
};

// The finder's state as it goes through the picture's regions, phase by phase (find()).
class CapFinder
{
public:
    CapFinder(const image::TBitmap &picture, const DetectOptions &options)
        : m_regions(picture, options.tolerance)
        , m_region(m_regions.regions())
        , m_background(m_regions.background())
        , m_minWidth(options.minWidth)
        , m_minHeight(options.minHeight)
        , m_maxWidth(options.maxWidth > 0 ? options.maxWidth : m_regions.width() / 2)
        , m_maxHeight(options.maxHeight > 0 ? options.maxHeight : m_regions.height() / 2)
        , m_enclosures(m_regions)
        , m_owner(m_region.size(), -1)
        , m_mark(m_region.size(), -1)
        , m_tiles(m_regions.width(), m_regions.height())
    { }

    // The caps with their legends, largest first; then their outlines and bevels; then their
    // zones, settled so that none overlap; then the result in reading order.
    Detection find()
    {
        takeCaps(bySize());
        takePieces();
        for (Found &cap : m_found)
            makeZones(cap);
        settleOverlaps();
        return result();
    }

private:
    const Box &boxOf(int r) const { return m_region[std::size_t(r)].box; }
    bool withinSize(const Box &box) const
    {
        return box.w >= m_minWidth && box.h >= m_minHeight && box.w <= m_maxWidth
            && box.h <= m_maxHeight;
    }
    // A region that is a cap unless it turns out to be another's legend or a grid: not the
    // background, within the size bounds, and filling at least half its box with what it
    // encloses.
    bool candidate(int r)
    {
        const Box &box = boxOf(r);
        return r != m_background && withinSize(box) && 2 * m_enclosures.fill(r) >= box.w * box.h;
    }

    std::vector<int> bySize() const;
    void takeCaps(const std::vector<int> &order);
    int hostOf(int r);
    void takeLegend(int r, int host);
    bool isGrid(int r);
    void collectInside(int r);
    void findCells(int r);
    void takeCap(int r);
    void takePieces();
    std::vector<int> possiblePieces() const;
    void makeZones(Found &cap);
    void settleOverlaps();
    Detection result();

    const Regions m_regions;
    const std::vector<Regions::Region> &m_region;
    // The region covering most of the picture's border (the first of those): the ground the
    // caps stand on, never a cap nor a cap's piece.
    const int m_background;
    const int m_minWidth, m_minHeight, m_maxWidth, m_maxHeight;
    Enclosures m_enclosures;
    std::vector<Found> m_found;
    std::vector<int> m_owner; // the cap each region is part of; -1: none
    std::vector<int> m_mark; // regions met by isGrid, by the mark of the last one that met them
    std::vector<int> m_inside, m_children; // a possible grid's, kept for the next one
    FaceTiles m_tiles;
    std::vector<int> m_left, m_right; // makeZones' rows
};

// The regions within the size bounds, largest box first. An enclosing region's box holds the
// boxes of all it encloses, so going from the largest box down meets every cap before its
// legend, and every grid before its cells.
std::vector<int> CapFinder::bySize() const
{
    std::vector<int> order;
    for (int r = 0; r < int(m_region.size()); ++r)
        if (withinSize(boxOf(r)))
            order.push_back(r);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Box &p = boxOf(a), &q = boxOf(b);
        return p.w * p.h > q.w * q.h;
    });
    return order;
}

// Each candidate in turn that no cap found before has taken: a legend of a cap found before, a
// grid, or a cap of its own, which takes what it encloses.
void CapFinder::takeCaps(const std::vector<int> &order)
{
    m_found.reserve(order.size());
    m_enclosures.reserve(order.size());
    for (const int r : order) {
        if (m_owner[std::size_t(r)] >= 0 || !candidate(r))
            continue;
        if (const int host = hostOf(r); host >= 0)
            takeLegend(r, host);
        else if (!isGrid(r))
            takeCap(r);
    }
}

// The cap whose legend `r` is: a legend touching the edge of a face that has no outline of its
// own, or a grid's line, is enclosed by neither, but it lies in that face's box and touches it.
// Only a region in a found face's box asks its neighbours. -1: none.
int CapFinder::hostOf(int r)
{
    int host = -1;
    const Box &extent = boxOf(r);
    if (m_tiles.any(extent.x, extent.y,
                    [&](int k) { return m_found[std::size_t(k)].face.contains(extent); }))
        m_regions.forNeighbours(r, [&](int q) {
            const int k = m_owner[std::size_t(q)];
            if (host < 0 && k >= 0 && m_found[std::size_t(k)].face.contains(extent))
                host = k;
        });
    return host;
}

void CapFinder::takeLegend(int r, int host)
{
    Found &cap = m_found[std::size_t(host)];
    m_owner[std::size_t(r)] = host;
    m_enclosures.forEnclosed(r, [&](int q) { m_owner[std::size_t(q)] = host; });
    cap.legends.push_back(r);
    cap.fill += m_enclosures.fill(r);
}

// Whether `r` is a grid of lines shared by the caps in its holes rather than a cap: it encloses
// more than it covers, and its cells are at least two and together cover more than it does.
bool CapFinder::isGrid(int r)
{
    const int pixels = m_region[std::size_t(r)].pixels;
    if (2 * pixels >= m_enclosures.fill(r))
        return false;
    collectInside(r);
    findCells(r);
    if (m_children.size() < 2)
        return false;
    int enclosed = 0;
    for (const int child : m_children)
        enclosed += m_enclosures.fill(child);
    return pixels < enclosed;
}

// The regions in the holes of `r` into m_inside, each once, largest box first.
void CapFinder::collectInside(int r)
{
    m_inside.clear();
    m_enclosures.forEnclosed(r, [&](int q) {
        if (m_mark[std::size_t(q)] != r) {
            m_mark[std::size_t(q)] = r;
            m_inside.push_back(q);
        }
    });
    std::stable_sort(m_inside.begin(), m_inside.end(), [&](int a, int b) {
        const Box &p = boxOf(a), &q = boxOf(b);
        return p.w * p.h > q.w * q.h;
    });
}

// The cells of a possible grid `r` into m_children: the candidates among m_inside that lie in
// no other of them. What a cell encloses is looked up only once a second one may lie in it: a
// cap with its own outline has one child, its face, whose legend is too small to count.
void CapFinder::findCells(int r)
{
    m_children.clear();
    const int taken = int(m_region.size()) + r; // a mark no region's own number reaches
    bool firstTaken = false;
    const auto takeInside = [&](int child) {
        m_enclosures.forEnclosed(child, [&](int inner) { m_mark[std::size_t(inner)] = taken; });
    };
    for (const int q : m_inside) {
        if (m_mark[std::size_t(q)] == taken)
            continue;
        const Box &box = boxOf(q);
        if (!withinSize(box))
            continue;
        if (2 * m_region[std::size_t(q)].pixels < box.w * box.h
            && 2 * m_enclosures.fill(q) < box.w * box.h)
            continue;
        // A legend touching the outline cuts pieces off the face it is drawn on, but lies
        // within that face's box: the face's, not a cell of its own.
        if (std::any_of(m_children.begin(), m_children.end(),
                        [&](int child) { return boxOf(child).contains(box); }))
            continue;
        if (m_children.size() == 1 && !firstTaken) {
            takeInside(m_children.front());
            firstTaken = true;
            if (m_mark[std::size_t(q)] == taken)
                continue;
        }
        m_children.push_back(q);
        if (m_children.size() > 1)
            takeInside(q);
    }
}

// A new cap: `r` with all it encloses.
void CapFinder::takeCap(int r)
{
    const int k = int(m_found.size());
    m_owner[std::size_t(r)] = k;
    m_enclosures.forEnclosed(r, [&](int q) { m_owner[std::size_t(q)] = k; });
    m_found.push_back({r, m_enclosures.fill(r), boxOf(r), {}, {}, true, {}, {}, false});
    m_tiles.add(k, m_found.back().face);
}

// Each cap's own outline or bevel: the regions that touch it and no other cap and lie within a
// third of its smaller side around it. Pieces are taken round by round, so that a bevel of two
// bands comes along too; the bound on their place keeps a cap from growing into a panel it
// stands on. Only a region that is no cap's part, not the background and no larger than a cap
// with its reach can be one; each such region is asked which caps it touches.
void CapFinder::takePieces()
{
    constexpr int PieceRounds = 3;
    std::vector<int> pending = possiblePieces();
    for (int round = 0; round < PieceRounds && !pending.empty(); ++round) {
        std::vector<std::pair<int, int>> taken;
        std::vector<int> later; // touching no cap yet, maybe a piece that is taken now
        for (const int r : pending) {
            int touched = -1; // no cap; a cap's number; -2: several caps
            m_regions.forNeighbours(r, [&](int q) {
                const int k = m_owner[std::size_t(q)];
                if (k >= 0 && touched != -2)
                    touched = touched == -1 || touched == k ? k : -2;
            });
            if (touched == -1) {
                later.push_back(r);
                continue;
            }
            if (touched == -2)
                continue;
            const Found &cap = m_found[std::size_t(touched)];
            if (cap.face.grown(reachOf(cap)).contains(boxOf(r)))
                taken.emplace_back(r, touched);
        }
        if (taken.empty())
            break;
        for (const auto &[r, k] : taken) {
            m_found[std::size_t(k)].pieces.push_back(r);
            m_owner[std::size_t(r)] = k;
        }
        pending = std::move(later);
    }
}

// The regions that are no cap's part, not the background and no larger than a cap with its
// reach.
std::vector<int> CapFinder::possiblePieces() const
{
    int widest = 0, tallest = 0;
    for (const Found &cap : m_found) {
        widest = std::max(widest, cap.face.w + 2 * reachOf(cap));
        tallest = std::max(tallest, cap.face.h + 2 * reachOf(cap));
    }
    std::vector<int> pending;
    for (int r = 0; r < int(m_region.size()); ++r) {
        const Box &box = boxOf(r);
        if (m_owner[std::size_t(r)] < 0 && r != m_background && box.w <= widest && box.h <= tallest)
            pending.push_back(r);
    }
    return pending;
}

// A cap's zones and bounds: its face's box, with its pieces' unless they are left off, split in
// two where a notch makes its shape an L.
void CapFinder::makeZones(Found &cap)
{
    Box box = cap.face;
    if (cap.withPieces)
        for (const int r : cap.pieces)
            box = box.united(boxOf(r));
    m_left.assign(std::size_t(box.h), box.w);
    m_right.assign(std::size_t(box.h), 0);
    const auto extend = [&](int r) {
        m_regions.forRunsOf(r, [&](std::uint32_t, const Regions::Run &span, int y) {
            const std::size_t row = std::size_t(y - box.y);
            m_left[row] = std::min(m_left[row], span.x0 - box.x);
            m_right[row] = std::max(m_right[row], span.x1 - box.x);
        });
    };
    // What a cap encloses lies between its own runs, or between its legends'.
    extend(cap.region);
    for (const int r : cap.legends)
        extend(r);
    if (cap.withPieces)
        for (const int r : cap.pieces)
            extend(r);
    cap.zones = zonesOfShape(box, m_left, m_right);
    cap.bounds = box;
}

// Zones never overlap: two caps whose zones do are both taken without their pieces, and if
// they still do, the one that covers fewer pixels is left out. Zones can overlap only between
// caps whose bounds do: those are met going down by top edge while the next cap starts above
// the current one's bottom.
void CapFinder::settleOverlaps()
{
    std::vector<std::size_t> byTop(m_found.size());
    for (std::size_t k = 0; k < m_found.size(); ++k)
        byTop[k] = k;
    const auto top = [&](std::size_t k) { return m_found[k].face.y - m_found[k].face.h; };
    std::sort(byTop.begin(), byTop.end(),
              [&](std::size_t a, std::size_t b) { return top(a) < top(b); });
    for (std::size_t i = 0; i < byTop.size(); ++i) {
        const std::size_t a = byTop[i];
        for (std::size_t j = i + 1; j < byTop.size(); ++j) {
            const std::size_t b = byTop[j];
            if (top(b) >= m_found[a].face.bottom() + m_found[a].face.h)
                break;
            if (m_found[a].leftOut || m_found[b].leftOut
                || !m_found[a].bounds.overlaps(m_found[b].bounds)
                || !zonesOverlap(m_found[a], m_found[b]))
                continue;
            for (const std::size_t k : {a, b}) {
                if (m_found[k].withPieces && !m_found[k].pieces.empty()) {
                    m_found[k].withPieces = false;
                    makeZones(m_found[k]);
                }
            }
            if (zonesOverlap(m_found[a], m_found[b]))
                m_found[m_found[a].fill < m_found[b].fill ? a : b].leftOut = true;
        }
    }
}

// The caps and those left out, each in reading order of their bounds.
Detection CapFinder::result()
{
    Detection detection;
    for (Found &cap : m_found) {
        if (cap.leftOut)
            detection.leftOut.push_back(cap.bounds);
        else
            detection.caps.push_back({cap.bounds, std::move(cap.zones)});
    }
    const auto readingOrder
        = [](const Box &a, const Box &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    std::sort(detection.caps.begin(), detection.caps.end(),
              [&](const Cap &a, const Cap &b) { return readingOrder(a.bounds, b.bounds); });
    std::sort(detection.leftOut.begin(), detection.leftOut.end(), readingOrder);
    return detection;
}

} // namespace

Detection findCaps(const image::TBitmap &picture, const DetectOptions &options)
{
    return CapFinder(picture, options).find();
}

} // namespace detect
