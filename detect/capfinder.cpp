#include "capfinder.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace detect {

namespace {

// A region that passes the size and fill tests, with what it encloses.
struct Candidate
{
    int region = 0;
    std::vector<int> holes;
    int fill = 0; // its pixels and its holes
    int parent = -1; // the smallest candidate enclosing it
    std::vector<int> children;
};

struct Found
{
    int candidate = 0;
    Box face; // the box of the region with its holes
    std::vector<int> pieces; // regions of its own outline or bevel
    bool withPieces = true;
    std::vector<Box> zones;
    bool leftOut = false;
};

// The zones that cover the pixels `inside` marks in `box` (row after row): the box, or its two
// parts when a corner notch makes the pixels an L.
std::vector<Box> zonesOf(const Box &box, const std::vector<std::uint8_t> &inside)
{
    const int w = box.w, h = box.h;
    std::vector<int> left(std::size_t(h), w), right(std::size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (inside[std::size_t(y * w + x)]) {
                left[std::size_t(y)] = std::min(left[std::size_t(y)], x);
                right[std::size_t(y)] = x + 1;
            }
        }
    }
    // The largest empty rectangle in each corner: rows counted from the top or the bottom,
    // its width the narrowest free run of those rows on the left or the right.
    struct Notch
    {
        int w = 0, h = 0;
        bool top = false, leftSide = false;
    };
    Notch best;
    for (const bool top : {true, false}) {
        for (const bool leftSide : {true, false}) {
            int width = w;
            for (int rows = 1; rows <= h; ++rows) {
                const std::size_t y = std::size_t(top ? rows - 1 : h - rows);
                width = std::min(width, leftSide ? left[y] : w - right[y]);
                if (width * rows > best.w * best.h && width >= MinNotchSide && rows >= MinNotchSide
                    && (3 * width >= w || 3 * rows >= h))
                    best = {width, rows, top, leftSide};
            }
        }
    }
    if (best.w == 0)
        return {box};
    const int narrowX = box.x + (best.leftSide ? best.w : 0);
    if (best.top)
        return {{narrowX, box.y, w - best.w, best.h}, {box.x, box.y + best.h, w, h - best.h}};
    return {{box.x, box.y, w, h - best.h}, {narrowX, box.bottom() - best.h, w - best.w, best.h}};
}

bool zonesOverlap(const Found &a, const Found &b)
{
    for (const Box &p : a.zones)
        for (const Box &q : b.zones)
            if (p.overlaps(q))
                return true;
    return false;
}

} // namespace

Detection findCaps(const platform::TBitmap &picture, const DetectOptions &options)
{
    const Regions regions(picture, options.tolerance);
    const int width = regions.width();
    const auto &region = regions.regions();
    const int background = regions.background();
    const int maxWidth = options.maxWidth > 0 ? options.maxWidth : width / 2;
    const int maxHeight = options.maxHeight > 0 ? options.maxHeight : regions.height() / 2;
    const std::size_t pixelCount = std::size_t(width) * std::size_t(regions.height());

    std::vector<Candidate> candidates;
    for (int r = 0; r < int(region.size()); ++r) {
        const Box &box = region[std::size_t(r)].box;
        if (r == background || box.w < options.minWidth || box.h < options.minHeight
            || box.w > maxWidth || box.h > maxHeight)
            continue;
        Candidate candidate;
        candidate.region = r;
        candidate.holes = regions.holes(r);
        candidate.fill = region[std::size_t(r)].pixels + int(candidate.holes.size());
        if (2 * candidate.fill >= box.w * box.h)
            candidates.push_back(std::move(candidate));
    }

    // Holes are painted from the largest candidate to the smallest, so each pixel ends up
    // marked with the innermost candidate enclosing it.
    std::vector<int> bySize(candidates.size());
    std::iota(bySize.begin(), bySize.end(), 0);
    std::stable_sort(bySize.begin(), bySize.end(), [&](int a, int b) {
        return candidates[std::size_t(a)].fill > candidates[std::size_t(b)].fill;
    });
    std::vector<std::int32_t> innermost(pixelCount, -1);
    for (const int c : bySize)
        for (const int p : candidates[std::size_t(c)].holes)
            innermost[std::size_t(p)] = c;
    std::vector<int> roots;
    for (int c = 0; c < int(candidates.size()); ++c) {
        Candidate &candidate = candidates[std::size_t(c)];
        candidate.parent = innermost[std::size_t(region[std::size_t(candidate.region)].seed)];
        if (candidate.parent < 0)
            roots.push_back(c);
        else
            candidates[std::size_t(candidate.parent)].children.push_back(c);
    }

    std::vector<Found> found;
    std::vector<int> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        const int c = pending.back();
        pending.pop_back();
        const Candidate &candidate = candidates[std::size_t(c)];
        int enclosed = 0;
        for (const int child : candidate.children)
            enclosed += candidates[std::size_t(child)].fill;
        const bool grid = candidate.children.size() >= 2
            && region[std::size_t(candidate.region)].pixels < enclosed;
        if (grid)
            pending.insert(pending.end(), candidate.children.rbegin(), candidate.children.rend());
        else
            found.push_back({c, region[std::size_t(candidate.region)].box, {}, true, {}, false});
    }

    // Every pixel's cap: its region, its holes and, below, its own outline or bevel pieces.
    std::vector<std::int32_t> owner(pixelCount, -1);
    const auto claimRegion = [&](int r, int cap) {
        const Box &box = region[std::size_t(r)].box;
        for (int y = box.y; y < box.bottom(); ++y)
            for (int x = box.x; x < box.right(); ++x)
                if (regions.labelAt(y * width + x) == r)
                    owner[std::size_t(y * width + x)] = cap;
    };
    for (int k = 0; k < int(found.size()); ++k) {
        const Candidate &candidate = candidates[std::size_t(found[std::size_t(k)].candidate)];
        claimRegion(candidate.region, k);
        for (const int p : candidate.holes)
            owner[std::size_t(p)] = k;
    }

    // Pieces are taken round by round, so that a bevel of two bands comes along too; the bound
    // on their place keeps a cap from growing into a panel it stands on.
    constexpr int PieceRounds = 3;
    std::vector<int> touches(region.size());
    for (int round = 0; round < PieceRounds; ++round) {
        std::fill(touches.begin(), touches.end(), -1);
        const int height = regions.height();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int i = y * width + x;
                const int l = regions.labelAt(i);
                if (owner[std::size_t(i)] >= 0 || l == background || touches[std::size_t(l)] == -2)
                    continue;
                const std::array<int, 4> neighbours
                    = {x > 0 ? i - 1 : -1, x + 1 < width ? i + 1 : -1, y > 0 ? i - width : -1,
                       y + 1 < height ? i + width : -1};
                for (const int q : neighbours) {
                    const int k = q < 0 ? -1 : owner[std::size_t(q)];
                    if (k < 0)
                        continue;
                    int &t = touches[std::size_t(l)];
                    t = t == -1 || t == k ? k : -2;
                }
            }
        }
        bool taken = false;
        for (int l = 0; l < int(region.size()); ++l) {
            const int k = touches[std::size_t(l)];
            if (k < 0)
                continue;
            Found &cap = found[std::size_t(k)];
            const int reach = std::max(1, std::min(cap.face.w, cap.face.h) / 3);
            if (!cap.face.grown(reach).contains(region[std::size_t(l)].box))
                continue;
            cap.pieces.push_back(l);
            claimRegion(l, k);
            taken = true;
        }
        if (!taken)
            break;
    }

    const auto makeZones = [&](Found &cap, int k) {
        std::vector<bool> piece(region.size(), false);
        Box box = cap.face;
        if (cap.withPieces) {
            for (const int l : cap.pieces) {
                box = box.united(region[std::size_t(l)].box);
                piece[std::size_t(l)] = true;
            }
        }
        std::vector<std::uint8_t> inside(std::size_t(box.w) * std::size_t(box.h), 0);
        for (int y = 0; y < box.h; ++y) {
            for (int x = 0; x < box.w; ++x) {
                const int i = (box.y + y) * width + box.x + x;
                inside[std::size_t(y * box.w + x)] = owner[std::size_t(i)] == k
                    && (cap.withPieces || !piece[std::size_t(regions.labelAt(i))]);
            }
        }
        cap.zones = zonesOf(box, inside);
    };
    for (int k = 0; k < int(found.size()); ++k)
        makeZones(found[std::size_t(k)], k);

    const auto fillOf
        = [&](const Found &cap) { return candidates[std::size_t(cap.candidate)].fill; };
    for (std::size_t a = 0; a < found.size(); ++a) {
        for (std::size_t b = a + 1; b < found.size(); ++b) {
            if (found[a].leftOut || found[b].leftOut || !zonesOverlap(found[a], found[b]))
                continue;
            for (const std::size_t k : {a, b}) {
                if (found[k].withPieces && !found[k].pieces.empty()) {
                    found[k].withPieces = false;
                    makeZones(found[k], int(k));
                }
            }
            if (zonesOverlap(found[a], found[b]))
                found[fillOf(found[a]) < fillOf(found[b]) ? a : b].leftOut = true;
        }
    }

    Detection detection;
    for (const Found &cap : found) {
        Box bounds;
        for (const Box &zone : cap.zones)
            bounds = bounds.united(zone);
        if (cap.leftOut)
            detection.leftOut.push_back(bounds);
        else
            detection.caps.push_back({bounds, cap.zones});
    }
    const auto readingOrder
        = [](const Box &a, const Box &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    std::sort(detection.caps.begin(), detection.caps.end(),
              [&](const Cap &a, const Cap &b) { return readingOrder(a.bounds, b.bounds); });
    std::sort(detection.leftOut.begin(), detection.leftOut.end(), readingOrder);
    return detection;
}

} // namespace detect
