#include "capfinder.h"

#include <algorithm>

namespace detect {

namespace {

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

bool zonesOverlap(const Found &a, const Found &b)
{
    for (const Box &p : a.zones)
        for (const Box &q : b.zones)
            if (p.overlaps(q))
                return true;
    return false;
}

} // namespace

Detection findCaps(const image::TBitmap &picture, const DetectOptions &options)
{
    const Regions regions(picture, options.tolerance);
    const int width = regions.width(), height = regions.height();
    const auto &region = regions.regions();
    const int background = regions.background();
    const int maxWidth = options.maxWidth > 0 ? options.maxWidth : width / 2;
    const int maxHeight = options.maxHeight > 0 ? options.maxHeight : height / 2;

    // What each region encloses, worked out when first asked for: most regions are never
    // asked, being too small or inside a cap found before them.
    struct Enclosure
    {
        std::size_t first = 0, end = 0; // its holes in `holes`
        int fill = 0; // the region's pixels and its holes
    };
    std::vector<Regions::Hole> holes;
    holes.reserve(std::size_t(height) * 16);
    Regions::HoleScratch scratch;
    std::vector<Enclosure> enclosures;
    std::vector<int> enclosureOf(region.size(), -1);
    const auto enclosure = [&](int r) -> const Enclosure & {
        int &slot = enclosureOf[std::size_t(r)];
        if (slot < 0) {
            Enclosure e;
            e.first = holes.size();
            regions.holes(r, holes, scratch);
            e.end = holes.size();
            e.fill = region[std::size_t(r)].pixels;
            for (std::size_t h = e.first; h < e.end; ++h)
                e.fill += regions.run(holes[h].endRun - 1).x1 - regions.run(holes[h].firstRun).x0;
            slot = int(enclosures.size());
            enclosures.push_back(e);
        }
        return enclosures[std::size_t(slot)];
    };
    const auto candidate = [&](int r) {
        const Box &box = region[std::size_t(r)].box;
        return r != background && box.w >= options.minWidth && box.h >= options.minHeight
            && box.w <= maxWidth && box.h <= maxHeight && 2 * enclosure(r).fill >= box.w * box.h;
    };
    // Calls `visit` for each region in the holes of `r`, once a run.
    const auto forEnclosed = [&](int r, const auto &visit) {
        const Enclosure e = enclosure(r);
        for (std::size_t h = e.first; h < e.end; ++h)
            for (std::size_t i = holes[h].firstRun; i < holes[h].endRun; ++i)
                visit(regions.run(i).region);
    };

    // An enclosing region's box holds the boxes of all it encloses, so going from the largest
    // box down meets every cap before its legend, and every grid before its cells.
    std::vector<int> order;
    for (int r = 0; r < int(region.size()); ++r) {
        const Box &box = region[std::size_t(r)].box;
        if (box.w >= options.minWidth && box.h >= options.minHeight && box.w <= maxWidth
            && box.h <= maxHeight)
            order.push_back(r);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Box &p = region[std::size_t(a)].box, &q = region[std::size_t(b)].box;
        return p.w * p.h > q.w * q.h;
    });

    std::vector<Found> found;
    found.reserve(order.size());
    std::vector<int> inside, children; // a possible grid's, kept for the next one
    enclosures.reserve(order.size());
    std::vector<int> owner(region.size(), -1); // the cap each region is part of
    std::vector<int> mark(region.size(), -1);
    // The caps found so far by the tiles of the picture that their faces cover, so that a region
    // asks only the caps near it whether it lies in one's face: a list of caps a tile, linked
    // through `tiled` from the tile's last.
    constexpr int TileSide = 16;
    const int tilesAcross = (width + TileSide - 1) / TileSide;
    std::vector<int> lastTiled(
        std::size_t(tilesAcross) * std::size_t((height + TileSide - 1) / TileSide), -1);
    std::vector<std::pair<int, int>> tiled; // a cap and the entry before it in its tile
    const auto tileOf = [&](int x, int y) {
        return std::size_t(y / TileSide) * std::size_t(tilesAcross) + std::size_t(x / TileSide);
    };
    const auto inFoundFace = [&](const Box &box) {
        for (int at = lastTiled[tileOf(box.x, box.y)]; at >= 0; at = tiled[std::size_t(at)].second)
            if (found[std::size_t(tiled[std::size_t(at)].first)].face.contains(box))
                return true;
        return false;
    };
    for (const int r : order) {
        if (owner[std::size_t(r)] >= 0 || !candidate(r))
            continue;
        // A legend touching the edge of a face that has no outline of its own, or a grid's line,
        // is enclosed by neither, but it lies in that face's box and touches it.
        int host = -1;
        const Box &extent = region[std::size_t(r)].box;
        if (inFoundFace(extent))
            regions.forNeighbours(r, [&](int q) {
                const int k = owner[std::size_t(q)];
                if (host < 0 && k >= 0 && found[std::size_t(k)].face.contains(extent))
                    host = k;
            });
        if (host >= 0) {
            Found &cap = found[std::size_t(host)];
            owner[std::size_t(r)] = host;
            forEnclosed(r, [&](int q) { owner[std::size_t(q)] = host; });
            cap.legends.push_back(r);
            cap.fill += enclosure(r).fill;
            continue;
        }
        const int pixels = region[std::size_t(r)].pixels;
        const int fill = enclosure(r).fill;
        // A grid encloses more than it covers: its direct children are the candidates in its
        // holes that lie in no other of them.
        if (2 * pixels < fill) {
            inside.clear();
            forEnclosed(r, [&](int q) {
                if (mark[std::size_t(q)] != r) {
                    mark[std::size_t(q)] = r;
                    inside.push_back(q);
                }
            });
            std::stable_sort(inside.begin(), inside.end(), [&](int a, int b) {
                const Box &p = region[std::size_t(a)].box, &q = region[std::size_t(b)].box;
                return p.w * p.h > q.w * q.h;
            });
            // What a child encloses is looked up only once a second child may lie in it: a cap
            // with its own outline has one child, its face, whose legend is too small to count.
            children.clear();
            const int taken = int(region.size()) + r; // a mark no region's own number reaches
            bool firstTaken = false;
            const auto takeInside = [&](int child) {
                forEnclosed(child, [&](int inner) { mark[std::size_t(inner)] = taken; });
            };
            for (const int q : inside) {
                if (mark[std::size_t(q)] == taken)
                    continue;
                const Box &box = region[std::size_t(q)].box;
                if (box.w < options.minWidth || box.h < options.minHeight || box.w > maxWidth
                    || box.h > maxHeight)
                    continue;
                if (2 * region[std::size_t(q)].pixels < box.w * box.h
                    && 2 * enclosure(q).fill < box.w * box.h)
                    continue;
                // A legend touching the outline cuts pieces off the face it is drawn on, but
                // lies within that face's box: the face's, not a cell of its own.
                if (std::any_of(children.begin(), children.end(), [&](int child) {
                        return region[std::size_t(child)].box.contains(box);
                    }))
                    continue;
                if (children.size() == 1 && !firstTaken) {
                    takeInside(children.front());
                    firstTaken = true;
                    if (mark[std::size_t(q)] == taken)
                        continue;
                }
                children.push_back(q);
                if (children.size() > 1)
                    takeInside(q);
            }
            int enclosed = 0;
            for (std::size_t c = 0; c < children.size() && children.size() >= 2; ++c)
                enclosed += enclosure(children[c]).fill;
            if (children.size() >= 2 && pixels < enclosed)
                continue;
        }
        const int k = int(found.size());
        owner[std::size_t(r)] = k;
        forEnclosed(r, [&](int q) { owner[std::size_t(q)] = k; });
        found.push_back({r, fill, region[std::size_t(r)].box, {}, {}, true, {}, {}, false});
        const Box &face = found.back().face;
        for (int y = face.y / TileSide; y <= (face.bottom() - 1) / TileSide; ++y)
            for (int x = face.x / TileSide; x <= (face.right() - 1) / TileSide; ++x) {
                int &last = lastTiled[tileOf(x * TileSide, y * TileSide)];
                tiled.emplace_back(k, last);
                last = int(tiled.size()) - 1;
            }
    }
    std::vector<bool> piece(region.size(), false);

    // Pieces are taken round by round, so that a bevel of two bands comes along too; the bound
    // on their place keeps a cap from growing into a panel it stands on. Only a region that is
    // no cap's part, not the background and no larger than a cap with its reach can be one;
    // each such region is asked which caps it touches.
    constexpr int PieceRounds = 3;
    const auto reachOf
        = [](const Found &cap) { return std::max(1, std::min(cap.face.w, cap.face.h) / 3); };
    int widest = 0, tallest = 0;
    for (const Found &cap : found) {
        widest = std::max(widest, cap.face.w + 2 * reachOf(cap));
        tallest = std::max(tallest, cap.face.h + 2 * reachOf(cap));
    }
    std::vector<int> pending;
    for (int r = 0; r < int(region.size()); ++r) {
        const Box &box = region[std::size_t(r)].box;
        if (owner[std::size_t(r)] < 0 && r != background && box.w <= widest && box.h <= tallest)
            pending.push_back(r);
    }
    for (int round = 0; round < PieceRounds && !pending.empty(); ++round) {
        std::vector<std::pair<int, int>> taken;
        std::vector<int> later; // touching no cap yet, maybe a piece that is taken now
        for (const int r : pending) {
            int touched = -1; // no cap; a cap's number; -2: several caps
            regions.forNeighbours(r, [&](int q) {
                const int k = owner[std::size_t(q)];
                if (k >= 0 && touched != -2)
                    touched = touched == -1 || touched == k ? k : -2;
            });
            if (touched == -1) {
                later.push_back(r);
                continue;
            }
            if (touched == -2)
                continue;
            const Found &cap = found[std::size_t(touched)];
            if (cap.face.grown(reachOf(cap)).contains(region[std::size_t(r)].box))
                taken.emplace_back(r, touched);
        }
        if (taken.empty())
            break;
        for (const auto &[r, k] : taken) {
            found[std::size_t(k)].pieces.push_back(r);
            owner[std::size_t(r)] = k;
            piece[std::size_t(r)] = true;
        }
        pending = std::move(later);
    }

    std::vector<int> left, right;
    const auto makeZones = [&](Found &cap) {
        Box box = cap.face;
        if (cap.withPieces)
            for (const int r : cap.pieces)
                box = box.united(region[std::size_t(r)].box);
        left.assign(std::size_t(box.h), box.w);
        right.assign(std::size_t(box.h), 0);
        const auto extend = [&](int r) {
            regions.forRunsOf(r, [&](std::uint32_t, const Regions::Run &span, int y) {
                const std::size_t row = std::size_t(y - box.y);
                left[row] = std::min(left[row], span.x0 - box.x);
                right[row] = std::max(right[row], span.x1 - box.x);
            });
        };
        // What a cap encloses lies between its own runs, or between its legends'.
        extend(cap.region);
        for (const int r : cap.legends)
            extend(r);
        if (cap.withPieces)
            for (const int r : cap.pieces)
                extend(r);
        cap.zones = zonesOfShape(box, left, right);
        cap.bounds = box;
    };
    for (Found &cap : found)
        makeZones(cap);

    // Zones can overlap only between caps whose bounds do: those are met going down by top
    // edge while the next cap starts above the current one's bottom.
    std::vector<std::size_t> byTop(found.size());
    for (std::size_t k = 0; k < found.size(); ++k)
        byTop[k] = k;
    const auto top = [&](std::size_t k) { return found[k].face.y - found[k].face.h; };
    std::sort(byTop.begin(), byTop.end(),
              [&](std::size_t a, std::size_t b) { return top(a) < top(b); });
    for (std::size_t i = 0; i < byTop.size(); ++i) {
        const std::size_t a = byTop[i];
        for (std::size_t j = i + 1; j < byTop.size(); ++j) {
            const std::size_t b = byTop[j];
            if (top(b) >= found[a].face.bottom() + found[a].face.h)
                break;
            if (found[a].leftOut || found[b].leftOut || !found[a].bounds.overlaps(found[b].bounds)
                || !zonesOverlap(found[a], found[b]))
                continue;
            for (const std::size_t k : {a, b}) {
                if (found[k].withPieces && !found[k].pieces.empty()) {
                    found[k].withPieces = false;
                    makeZones(found[k]);
                }
            }
            if (zonesOverlap(found[a], found[b]))
                found[found[a].fill < found[b].fill ? a : b].leftOut = true;
        }
    }

    Detection detection;
    for (Found &cap : found) {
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

} // namespace detect
