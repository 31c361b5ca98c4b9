#include "capfinder.h"

#include <algorithm>
#include <climits>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace detect {

namespace {

// A cap as the finder has it so far.
struct Found
{
    std::vector<int> regions; // the region found as the cap, then those of parts joined to it
    int fill = 0; // their pixels with what they enclose, and their legends'
    Box face; // the box of its regions with their holes
    std::vector<int> legends; // drawn against its edge: in its box and touching it, not enclosed
    std::vector<int> pieces; // regions of its own outline or bevel
    bool framed = false; // its region is a ring round what it encloses: an outline of its own
    bool joined = false; // joined to another cap as a part of it
    std::vector<Box> zones;
    bool l = false; // the zones are an L's two parts
    Box bounds; // of the zones
};

// How far around its face a cap's outline or bevel pieces may lie: a third of its smaller side.
int reachOf(const Found &cap)
{
    return std::max(1, std::min(cap.face.w, cap.face.h) / 3);
}

long long areaOf(const Box &box)
{
    return (long long)box.w * box.h;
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
        : m_area {0, 0, std::clamp(picture.Width(), 0, ToolbarWidth),
                  std::clamp(picture.Height(), 0, ToolbarHeight)}
        , m_cleaning(options.tolerance < 0 ? clean(picture, m_area.w, m_area.h)
                                           : Cleaning {false, {}, options.tolerance})
        , m_source(m_cleaning.noisy ? m_cleaning.smoothed : picture)
        , m_regions(m_source, m_cleaning.tolerance, m_area.w, m_area.h)
        , m_region(m_regions.regions())
        , m_minWidth(options.minWidth)
        , m_minHeight(options.minHeight)
        , m_maxWidth(options.maxWidth > 0 ? options.maxWidth : m_area.w)
        , m_maxHeight(options.maxHeight > 0 ? options.maxHeight : m_area.h)
        , m_enclosures(m_regions)
        , m_owner(m_region.size(), -1)
        , m_ground(m_region.size(), 0)
        , m_mark(m_region.size(), -1)
        , m_visited(m_region.size(), 0)
        , m_tiles(m_regions.width(), m_regions.height())
    { }

    // The background; the caps with their legends, largest first; caps that are parts of one
    // joined; their outlines and bevels; the regions left out counted; the zones, smaller caps
    // first; then the result in reading order.
    Detection find()
    {
        m_background = chooseBackground();
        if (m_background >= 0)
            m_ground[std::size_t(m_background)] = 1;
        takeCaps(bySize());
        joinParts();
        takePieces();
        countLeftOut();
        makeZones();
        return result();
    }

private:
    const Box &boxOf(int r) const { return m_region[std::size_t(r)].box; }
    bool withinSize(const Box &box) const
    {
        return box.w >= m_minWidth && box.h >= m_minHeight && box.w <= m_maxWidth
            && box.h <= m_maxHeight;
    }
    // Within the size bounds, and less than half the toolbar area: what the background at
    // least leaves between the caps.
    bool capSized(const Box &box) const
    {
        return withinSize(box) && 2 * areaOf(box) < areaOf(m_area);
    }
    // A region that is a cap unless it turns out to be another's legend or a grid: not the
    // background, of a cap's size, and filling at least half its box with what it encloses.
    bool candidate(int r)
    {
        const Box &box = boxOf(r);
        return r != m_background && capSized(box) && 2 * m_enclosures.fill(r) >= areaOf(box);
    }
    bool live(int k) const { return !m_found[std::size_t(k)].joined; }

    int chooseBackground();
    std::uint32_t colourOf(int r) const;
    bool groundPocket(int r);
    std::vector<int> bySize() const;
    void takeCaps(const std::vector<int> &order);
    int hostOf(int r);
    void takeLegend(int r, int host);
    bool isGrid(int r);
    void collectInside(int r);
    void findCells(int r);
    void takeCap(int r);
    struct Contact
    {
        int a = 0, b = 0; // two caps, a < b
        int across = 0; // pixels of a above or below pixels of b
        int beside = 0; // pixels of a left or right of pixels of b
    };
    std::vector<Contact> contacts() const;
    void joinParts();
    // The pixels of `box` that belong to caps that `inGroup` holds, or to no cap and not to the
    // background.
    template<class InGroup> long long filledBy(const Box &box, const InGroup &inGroup) const
    {
        long long filled = 0;
        for (int y = box.y; y < box.bottom(); ++y)
            for (const Regions::Run &run : m_regions.rowFrom(y, box.x)) {
                if (run.x0 >= box.right())
                    break;
                const int owner = m_owner[std::size_t(run.region)];
                if (owner >= 0 ? !inGroup(owner) : bool(m_ground[std::size_t(run.region)]))
                    continue;
                filled += std::min<int>(run.x1, box.right()) - std::max<int>(run.x0, box.x);
            }
        return filled;
    }
    void takePieces();
    std::vector<int> possiblePieces() const;
    void keepOwnEdges(int k);
    void countLeftOut();
    void makeZones();
    Detection result();

    const Box m_area; // the toolbar area of the picture, from its top left corner
    const Cleaning m_cleaning;
    const image::TBitmap &m_source; // the picture the regions are of
    const Regions m_regions;
    const std::vector<Regions::Region> &m_region;
    const int m_minWidth, m_minHeight, m_maxWidth, m_maxHeight;
    // The region that lies between the caps: the ground the caps stand on, never a cap nor a
    // cap's piece.
    int m_background = -1;
    Enclosures m_enclosures;
    std::vector<Found> m_found;
    std::vector<int> m_owner; // the cap each region is part of; -1: none
    // The background, and regions of its colour closed off between caps: no cap's part.
    std::vector<std::uint8_t> m_ground;
    std::vector<int> m_mark; // regions met by isGrid, by the mark of the last one that met them
    std::vector<int> m_inside, m_children; // a possible grid's, kept for the next one
    std::vector<int> m_visited, m_pending; // hostOf's search, by the stamp of the last one
    int m_stamp = 0;
    FaceTiles m_tiles;
    LeftOut m_leftOut;
    std::vector<int> m_capAt; // makeZones' map of each pixel's cap
};

// The largest region that could not be a cap (not of a cap's size, or filling less than half
// its box with what it encloses): the ground between the caps, whether or not it covers most
// of the picture's border, as a space bar flush with three edges does. On a tie, the one
// covering more of the border; where every region could be a cap, the one covering most of
// the border.
int CapFinder::chooseBackground()
{
    int best = -1;
    for (int r = 0; r < int(m_region.size()); ++r) {
        const Box &box = boxOf(r);
        if (capSized(box) && 2 * m_enclosures.fill(r) >= areaOf(box))
            continue;
        const Regions::Region &region = m_region[std::size_t(r)],
                              *other = best < 0 ? nullptr : &m_region[std::size_t(best)];
        if (!other || region.pixels > other->pixels
            || (region.pixels == other->pixels && region.borderPixels > other->borderPixels))
            best = r;
    }
    return best >= 0 ? best : m_regions.background();
}

// The colour of region r's first pixel.
std::uint32_t CapFinder::colourOf(int r) const
{
    const std::uint32_t first = m_regions.runsOf(r).front();
    return m_source.Pixel(m_regions.run(first).x0, m_regions.rowOf(first));
}

// Whether `r` is ground closed off between caps found before it (as round buttons close it off
// with their anti-aliased edges): of the background's colour, touching two caps or more.
bool CapFinder::groundPocket(int r)
{
    if (m_background < 0
        || !sameColour(colourOf(r), colourOf(m_background), std::max(m_cleaning.tolerance, 1)))
        return false;
    int first = -1;
    bool several = false;
    m_regions.forNeighbours(r, [&](int q) {
        const int k = m_owner[std::size_t(q)];
        if (k >= 0 && first >= 0 && k != first)
            several = true;
        else if (k >= 0)
            first = k;
    });
    return several;
}

// The regions of a cap's size, largest box first. An enclosing region's box holds the boxes
// of all it encloses, so going from the largest box down meets every cap before its legend,
// and every grid before its cells.
std::vector<int> CapFinder::bySize() const
{
    std::vector<int> order;
    for (int r = 0; r < int(m_region.size()); ++r)
        if (capSized(boxOf(r)))
            order.push_back(r);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return areaOf(boxOf(a)) > areaOf(boxOf(b)); });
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
        if (groundPocket(r))
            m_ground[std::size_t(r)] = 1;
        else if (const int host = hostOf(r); host >= 0)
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
    const Box &extent = boxOf(r);
    const auto holds
        = [&](int k, const Box &box) { return m_found[std::size_t(k)].face.contains(box); };
    if (!m_tiles.any(extent.x, extent.y, [&](int k) { return holds(k, extent); }))
        return -1;
    // Its neighbours, and through those that are no cap's and lie in that face's box with it
    // theirs, and so on: the anti-aliased edge between a legend and the face, or a legend in
    // the background's colour, lies between them.
    ++m_stamp;
    m_visited[std::size_t(r)] = m_stamp;
    m_pending.assign(1, r);
    while (!m_pending.empty()) {
        const int at = m_pending.back();
        m_pending.pop_back();
        int host = -1;
        m_regions.forNeighbours(at, [&](int q) {
            if (host >= 0 || m_visited[std::size_t(q)] == m_stamp)
                return;
            m_visited[std::size_t(q)] = m_stamp;
            const int k = m_owner[std::size_t(q)];
            if (k >= 0 && holds(k, extent))
                host = k;
            else if (k < 0 && !m_ground[std::size_t(q)]
                     && m_tiles.any(boxOf(q).x, boxOf(q).y,
                                    [&](int f) { return holds(f, extent) && holds(f, boxOf(q)); }))
                m_pending.push_back(q);
        });
        if (host >= 0)
            return host;
    }
    return -1;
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
    std::stable_sort(m_inside.begin(), m_inside.end(),
                     [&](int a, int b) { return areaOf(boxOf(a)) > areaOf(boxOf(b)); });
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
        if (2 * m_region[std::size_t(q)].pixels < areaOf(box)
            && 2 * m_enclosures.fill(q) < areaOf(box))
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

// A new cap: `r` with all it encloses. Its region is a frame when it covers less than half of
// what it holds with its holes.
void CapFinder::takeCap(int r)
{
    const int k = int(m_found.size());
    m_owner[std::size_t(r)] = k;
    m_enclosures.forEnclosed(r, [&](int q) { m_owner[std::size_t(q)] = k; });
    Found cap;
    cap.regions = {r};
    cap.fill = m_enclosures.fill(r);
    cap.face = boxOf(r);
    cap.framed = 2 * m_region[std::size_t(r)].pixels < cap.fill;
    m_found.push_back(std::move(cap));
    m_tiles.add(k, m_found.back().face);
}

// Every two caps that touch, with how long their common edge is each way: walked run by run,
// a run against the next one in its row and against those it overlaps in the row above.
std::vector<CapFinder::Contact> CapFinder::contacts() const
{
    std::unordered_map<std::uint64_t, Contact> found;
    const auto add = [&](int ra, int rb, int across, int beside) {
        int a = m_owner[std::size_t(ra)], b = m_owner[std::size_t(rb)];
        if (a < 0 || b < 0 || a == b)
            return;
        if (a > b)
            std::swap(a, b);
        Contact &c = found[std::uint64_t(a) << 32 | std::uint32_t(b)];
        c.a = a;
        c.b = b;
        c.across += across;
        c.beside += beside;
    };
    for (int y = 0; y < m_regions.height(); ++y) {
        const std::span<const Regions::Run> row = m_regions.row(y);
        for (std::size_t i = 1; i < row.size(); ++i)
            add(row[i - 1].region, row[i].region, 0, 1);
        if (y == 0)
            continue;
        const std::span<const Regions::Run> above = m_regions.row(y - 1);
        for (std::size_t i = 0, j = 0; i < above.size() && j < row.size();) {
            const int overlap = std::min(above[i].x1, row[j].x1) - std::max(above[i].x0, row[j].x0);
            if (overlap > 0)
                add(above[i].region, row[j].region, overlap, 0);
            if (above[i].x1 <= row[j].x1)
                ++i;
            else
                ++j;
        }
    }
    std::vector<Contact> result;
    result.reserve(found.size());
    for (const auto &[key, c] : found)
        result.push_back(c);
    std::sort(result.begin(), result.end(), [](const Contact &p, const Contact &q) {
        return p.a != q.a ? p.a < q.a : p.b < q.b;
    });
    return result;
}

// Parts of one cap made one: two caps without frames of their own that touch along a long
// edge (at least a quarter of the narrower one's side, and MinNotchSide) and with what lies
// between them fill at least nine tenths of their joint box. (A shadow wrapped round a cap's
// corner fills too little of its own box to be a cap, and so never is a part.) Joined parts join
// further parts, until none is left; then a cap whose face lies within another's face and touches
// it is that one's legend.
void CapFinder::joinParts()
{
    const std::vector<Contact> touching = contacts();
    if (touching.empty())
        return;
    const std::size_t count = m_found.size();
    std::vector<int> group(count);
    std::iota(group.begin(), group.end(), 0);
    const auto root = [&](int k) {
        while (group[std::size_t(k)] != k)
            k = group[std::size_t(k)] = group[std::size_t(group[std::size_t(k)])];
        return k;
    };
    std::vector<Box> face(count);
    for (std::size_t k = 0; k < count; ++k)
        face[k] = m_found[k].face;
    // A round finds the groups' contacts (every contact between their caps) and joins what
    // it can; a group joined in it waits for the next round, with its contacts summed anew.
    std::unordered_map<std::uint64_t, std::pair<int, int>> between;
    std::vector<std::uint8_t> changed(count);
    for (bool joined = true; joined;) {
        joined = false;
        between.clear();
        for (const Contact &c : touching) {
            const int a = std::min(root(c.a), root(c.b)), b = std::max(root(c.a), root(c.b));
            if (a == b)
                continue;
            auto &sum = between[std::uint64_t(a) << 32 | std::uint32_t(b)];
            sum.first += c.across;
            sum.second += c.beside;
        }
        std::vector<Contact> pairs;
        for (const auto &[key, sum] : between)
            pairs.push_back({int(key >> 32), int(key & 0xFFFFFFFF), sum.first, sum.second});
        std::sort(pairs.begin(), pairs.end(), [](const Contact &p, const Contact &q) {
            return p.a != q.a ? p.a < q.a : p.b < q.b;
        });
        std::fill(changed.begin(), changed.end(), 0);
        for (const Contact &c : pairs) {
            const int a = c.a, b = c.b;
            if (changed[std::size_t(a)] || changed[std::size_t(b)] || m_found[std::size_t(a)].framed
                || m_found[std::size_t(b)].framed)
                continue;
            const Box &p = face[std::size_t(a)], &q = face[std::size_t(b)];
            const bool longEdge = c.across >= std::max(MinNotchSide, std::min(p.w, q.w) / 4)
                || c.beside >= std::max(MinNotchSide, std::min(p.h, q.h) / 4);
            if (!longEdge)
                continue;
            const Box joint = p.united(q);
            const long long filled = filledBy(joint, [&](int k) {
                const int g = root(k);
                return g == a || g == b;
            });
            if (10 * filled < 9 * areaOf(joint))
                continue;
            group[std::size_t(b)] = a;
            face[std::size_t(a)] = joint;
            changed[std::size_t(a)] = changed[std::size_t(b)] = 1;
            joined = true;
        }
    }

    // Each group as its first cap, the others joined to it.
    for (std::size_t k = 0; k < count; ++k) {
        const int g = root(int(k));
        if (g == int(k))
            continue;
        Found &into = m_found[std::size_t(g)], &part = m_found[k];
        into.regions.insert(into.regions.end(), part.regions.begin(), part.regions.end());
        into.legends.insert(into.legends.end(), part.legends.begin(), part.legends.end());
        into.fill += part.fill;
        into.face = face[std::size_t(g)];
        part.joined = true;
    }
    for (int &owner : m_owner)
        if (owner >= 0)
            owner = root(owner);

    // A cap that now lies within a joined face and touches it.
    for (const Contact &c : touching) {
        const int a = root(c.a), b = root(c.b);
        if (a == b)
            continue;
        for (const auto &[host, inner] : {std::pair {a, b}, std::pair {b, a}}) {
            Found &h = m_found[std::size_t(host)], &in = m_found[std::size_t(inner)];
            if (h.joined || in.joined || !h.face.contains(in.face) || h.face == in.face)
                continue;
            h.legends.insert(h.legends.end(), in.regions.begin(), in.regions.end());
            h.legends.insert(h.legends.end(), in.legends.begin(), in.legends.end());
            h.fill += in.fill;
            in.joined = true;
            group[std::size_t(inner)] = host;
        }
    }
    for (int &owner : m_owner)
        if (owner >= 0)
            owner = root(owner);
}

// Each cap's own outline or bevel: the regions that touch it and no other cap and lie within a
// third of its smaller side around it. Pieces are taken round by round, so that a bevel of two
// bands comes along too; the bound on their place keeps a cap from growing into a panel it
// stands on. Only a region that is no cap's part, not the background and no larger than a cap
// with its reach can be one; each such region is asked which caps it touches. Then each cap
// keeps only the pieces that are its own edges, not its shadow (keepOwnEdges).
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
    for (int k = 0; k < int(m_found.size()); ++k)
        if (live(k))
            keepOwnEdges(k);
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
        if (m_owner[std::size_t(r)] < 0 && !m_ground[std::size_t(r)] && box.w <= widest
            && box.h <= tallest)
            pending.push_back(r);
    }
    return pending;
}

// Of cap k's pieces, those that reach beyond a side of its face's box are its own edge there
// when together they run along at least half of that side; and its own edges are an outline or
// a bevel only when they lie beyond two opposite sides. Pieces beyond a side without such an
// edge are specks beside it, and edges beyond one side only, or the two sides of one corner,
// are a shadow cast by the cap: those are left to no cap. Pieces inside the face's box stay.
void CapFinder::keepOwnEdges(int k)
{
    Found &cap = m_found[std::size_t(k)];
    const Box &face = cap.face;
    enum Side { Left, Top, Right, Bottom };
    const auto beyond = [&](const Box &box, int side) {
        switch (side) {
        case Left:
            return box.x < face.x;
        case Top:
            return box.y < face.y;
        case Right:
            return box.right() > face.right();
        default:
            return box.bottom() > face.bottom();
        }
    };
    bool edged[4] = {};
    std::vector<std::pair<int, int>> along;
    for (int side = Left; side <= Bottom; ++side) {
        const bool across = side == Top || side == Bottom;
        along.clear();
        for (const int r : cap.pieces) {
            const Box &box = boxOf(r);
            if (!beyond(box, side))
                continue;
            const int from = across ? std::max(box.x, face.x) : std::max(box.y, face.y);
            const int to = across ? std::min(box.right(), face.right())
                                  : std::min(box.bottom(), face.bottom());
            if (from < to)
                along.emplace_back(from, to);
        }
        std::sort(along.begin(), along.end());
        int covered = 0, end = INT_MIN;
        for (const auto &[from, to] : along) {
            covered += std::max(0, to - std::max(from, end));
            end = std::max(end, to);
        }
        edged[side] = 2 * covered >= (across ? face.w : face.h);
    }
    const bool frame = (edged[Left] && edged[Right]) || (edged[Top] && edged[Bottom]);
    std::vector<int> kept;
    for (const int r : cap.pieces) {
        bool own = true;
        for (int side = Left; side <= Bottom; ++side)
            if (beyond(boxOf(r), side) && !(frame && edged[side]))
                own = false;
        if (own)
            kept.push_back(r);
        else
            m_owner[std::size_t(r)] = -1;
    }
    cap.pieces = std::move(kept);
}

// The regions that would have been caps but for the size bounds or being the background:
// those at least half filling their boxes with what they enclose, that are no cap's part and
// lie in none counted before them (going from the largest box down).
void CapFinder::countLeftOut()
{
    std::vector<int> order(m_region.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return areaOf(boxOf(a)) > areaOf(boxOf(b)); });
    std::vector<bool> inCounted(m_region.size(), false);
    for (const int r : order) {
        if (m_owner[std::size_t(r)] >= 0 || inCounted[std::size_t(r)])
            continue;
        const Box &box = boxOf(r);
        // The ground between the caps is no cap left out unless it would be one but for its
        // size: the ordinary one covers half the toolbar area or more.
        if (r == m_background && 2 * areaOf(box) >= areaOf(m_area))
            continue;
        if (capSized(box) || 2 * m_enclosures.fill(r) < areaOf(box))
            continue;
        if (box.w < m_minWidth || box.h < m_minHeight)
            ++m_leftOut.smaller;
        else if (box.w > m_maxWidth || box.h > m_maxHeight || r != m_background)
            ++m_leftOut.larger;
        else
            ++m_leftOut.background;
        m_enclosures.forEnclosed(r, [&](int q) { inCounted[std::size_t(q)] = true; });
    }
}

// Each cap's zones, smaller caps first, from a map of the toolbar area that tells each pixel's
// cap: its box, or the two parts of an L, when they take no pixel of another cap and no zone
// given before; otherwise as few rectangles as cover its pixels without those (coverShape).
void CapFinder::makeZones()
{
    const int w = m_regions.width(), h = m_regions.height();
    const auto index
        = [w](int x, int y) { return std::size_t(y) * std::size_t(w) + std::size_t(x); };
    std::vector<int> capAt(std::size_t(w) * std::size_t(h), -1);
    std::vector<std::uint8_t> ground(capAt.size(), 0), zoned(capAt.size(), 0);
    std::vector<Box> box(m_found.size());
    for (int y = 0; y < h; ++y)
        for (const Regions::Run &run : m_regions.row(y)) {
            const int k = m_owner[std::size_t(run.region)];
            std::fill(capAt.begin() + std::ptrdiff_t(index(run.x0, y)),
                      capAt.begin() + std::ptrdiff_t(index(run.x1, y)), k);
            if (m_ground[std::size_t(run.region)])
                std::fill(ground.begin() + std::ptrdiff_t(index(run.x0, y)),
                          ground.begin() + std::ptrdiff_t(index(run.x1, y)), 1);
            if (k >= 0)
                box[std::size_t(k)] = box[std::size_t(k)].united({run.x0, y, run.x1 - run.x0, 1});
        }

    std::vector<int> order;
    for (int k = 0; k < int(m_found.size()); ++k)
        if (live(k) && box[std::size_t(k)].w > 0)
            order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Box &p = box[std::size_t(a)], &q = box[std::size_t(b)];
        if (areaOf(p) != areaOf(q))
            return areaOf(p) < areaOf(q);
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    std::vector<int> left, right;
    std::vector<Cell> cells;
    for (const int k : order) {
        const Box &b = box[std::size_t(k)];
        const auto count = [&](const Box &r, const auto &test) {
            long long n = 0;
            for (int y = r.y; y < r.bottom(); ++y)
                for (int x = r.x; x < r.right(); ++x)
                    n += test(index(x, y));
            return n;
        };
        left.assign(std::size_t(b.h), b.w);
        right.assign(std::size_t(b.h), 0);
        for (int y = b.y; y < b.bottom(); ++y)
            for (int x = b.x; x < b.right(); ++x)
                if (capAt[index(x, y)] == k) {
                    left[std::size_t(y - b.y)] = std::min(left[std::size_t(y - b.y)], x - b.x);
                    right[std::size_t(y - b.y)]
                        = std::max(right[std::size_t(y - b.y)], x + 1 - b.x);
                }
        std::vector<Box> zones {b};
        // An L: its notch holds only the background and other caps, both parts are solid.
        if (const std::optional<Box> notch = lNotch(b, left, right)) {
            const std::vector<Box> parts = lParts(b, *notch);
            const bool clearNotch
                = count(*notch, [&](std::size_t i) { return capAt[i] < 0 && !ground[i]; }) == 0;
            const bool solid = std::all_of(parts.begin(), parts.end(), [&](const Box &part) {
                return 10 * count(part, [&](std::size_t i) { return capAt[i] == k; })
                    >= 9 * areaOf(part);
            });
            if (clearNotch && solid)
                zones = parts;
        }
        bool l = zones.size() == 2;
        const auto blocked
            = [&](std::size_t i) { return zoned[i] || (capAt[i] >= 0 && capAt[i] != k); };
        if (std::any_of(zones.begin(), zones.end(),
                        [&](const Box &z) { return count(z, blocked) > 0; })) {
            cells.resize(std::size_t(b.w) * std::size_t(b.h));
            for (int y = b.y; y < b.bottom(); ++y)
                for (int x = b.x; x < b.right(); ++x) {
                    const std::size_t i = index(x, y);
                    cells[std::size_t(y - b.y) * std::size_t(b.w) + std::size_t(x - b.x)]
                        = capAt[i] == k ? Cell::Needed
                        : blocked(i)    ? Cell::Forbidden
                                        : Cell::Free;
                }
            zones = coverShape(b, cells);
            l = false;
        }
        for (const Box &z : zones)
            for (int y = z.y; y < z.bottom(); ++y)
                std::fill_n(zoned.begin() + std::ptrdiff_t(index(z.x, y)), z.w, 1);
        Found &cap = m_found[std::size_t(k)];
        cap.zones = std::move(zones);
        cap.l = l;
        cap.bounds = b;
    }
    m_capAt = std::move(capAt);
}

// The caps in reading order of their bounds, each one's zones in reading order, and the map of
// each pixel's cap numbered so.
Detection CapFinder::result()
{
    Detection detection;
    const auto readingOrder
        = [](const Box &a, const Box &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    std::vector<int> order;
    for (int k = 0; k < int(m_found.size()); ++k)
        if (!m_found[std::size_t(k)].joined && !m_found[std::size_t(k)].zones.empty())
            order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return readingOrder(m_found[std::size_t(a)].bounds, m_found[std::size_t(b)].bounds);
    });
    std::vector<int> number(m_found.size(), -1);
    for (const int k : order) {
        Found &cap = m_found[std::size_t(k)];
        std::sort(cap.zones.begin(), cap.zones.end(), readingOrder);
        number[std::size_t(k)] = int(detection.caps.size());
        detection.caps.push_back({cap.bounds, std::move(cap.zones), cap.l});
    }
    for (int &k : m_capAt)
        k = k >= 0 ? number[std::size_t(k)] : -1;
    detection.area = m_area;
    detection.tolerance = m_cleaning.tolerance;
    detection.smoothed = m_cleaning.noisy;
    detection.bounds = {m_cleaning.tolerance, m_minWidth, m_minHeight, m_maxWidth, m_maxHeight};
    detection.leftOut = m_leftOut;
    detection.capAt = std::move(m_capAt);
    return detection;
}

} // namespace

Detection findCaps(const image::TBitmap &picture, const DetectOptions &options)
{
    return CapFinder(picture, options).find();
}

std::vector<std::string> detectionNotes(const image::TBitmap &picture, const Detection &detection)
{
    std::vector<std::string> notes;
    const Box &area = detection.area;
    if (picture.Width() > area.w || picture.Height() > area.h)
        notes.push_back("only the toolbar area is searched for caps, the first "
                        + std::to_string(area.w) + " x " + std::to_string(area.h)
                        + " pixels of the picture's " + std::to_string(picture.Width()) + " x "
                        + std::to_string(picture.Height()));
    const LeftOut &out = detection.leftOut;
    const int total = out.smaller + out.larger + out.background;
    if (total > 0) {
        std::string text = std::to_string(total)
            + (total == 1 ? " region that could be a cap" : " regions that could be caps")
            + " left out:";
        const DetectOptions &b = detection.bounds;
        std::string sep = " ";
        if (out.smaller > 0) {
            text += sep + std::to_string(out.smaller) + " smaller than --min "
                + std::to_string(b.minWidth) + " " + std::to_string(b.minHeight);
            sep = ", ";
        }
        if (out.larger > 0) {
            text += sep + std::to_string(out.larger) + " larger than --max "
                + std::to_string(b.maxWidth) + " " + std::to_string(b.maxHeight)
                + " or half the toolbar area";
            sep = ", ";
        }
        if (out.background > 0)
            text += sep + std::to_string(out.background) + " taken as the background";
        notes.push_back(text);
    }
    return notes;
}

} // namespace detect
