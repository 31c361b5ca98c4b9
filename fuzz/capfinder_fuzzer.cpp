// Feeds the cap finder of tvk detect small pictures of a few colours made from the bytes, so
// that regions and caps form: a palette, then rectangles filled or outlined, lines, single
// pixels and patches of noise drawn over a ground, in a 24-bit or an 8-bit picture; the
// options (an estimated or a given tolerance, --min, --max) from the bytes too. Every promise
// of the manual page is asserted on the result, and a broken one aborts:
// - zones inside the toolbar area and the picture, none empty, none overlapping another;
// - caps in reading order of their bounds, each cap's zones in reading order, its bounds the
//   box of its zones, none smaller than --min;
// - each cap's zones covering all its pixels and none of another cap's;
// - an L's two zones covering the cap's box but one corner exactly, the notch at least 4 x 4
//   and a third of the box's width or height, holding none of the cap's pixels, each part at
//   least nine tenths the cap's.
#include "detect/capfinder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The bytes read in turn; zeros once they run out.
class Bytes
{
public:
    Bytes(const std::uint8_t *data, std::size_t size)
        : m_data(data)
        , m_size(size)
    { }
    unsigned next() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool left() const { return m_at < m_size; }

private:
    const std::uint8_t *m_data;
    std::size_t m_size, m_at = 0;
};

void check(bool promise)
{
    if (!promise)
        std::abort();
}

bool readingOrder(const detect::Box &a, const detect::Box &b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Bytes bytes(data, size);
    const int width = 4 + int(bytes.next() % 77), height = 4 + int(bytes.next() % 45);
    const unsigned flags = bytes.next();
    const int colours = 2 + int(flags % 5);
    const bool indexed = flags & 0x80;
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < colours; ++i) {
        const std::uint32_t r = bytes.next(), g = bytes.next(), b = bytes.next();
        palette.push_back(r | g << 8 | b << 16);
    }

    detect::DetectOptions options;
    if (const unsigned tolerance = bytes.next(); tolerance % 3 != 0)
        options.tolerance = int(tolerance % 65);
    options.minWidth = 1 + int(bytes.next() % 8);
    options.minHeight = 1 + int(bytes.next() % 8);
    if (const unsigned most = bytes.next(); most % 2) {
        options.maxWidth = options.minWidth + int(most % 64);
        options.maxHeight = options.minHeight + int(bytes.next() % 48);
    }

    // The picture: the ground in the first colour, then shapes of five bytes each.
    image::TBitmap picture(width, height, indexed ? 8 : 24,
                           indexed ? palette : std::vector<std::uint32_t> {});
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0);
    const auto set = [&](int x, int y, std::uint32_t colourIndexOrValue) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = colourIndexOrValue;
    };
    const auto colour = [&](unsigned i) {
        return indexed ? std::uint32_t(i % unsigned(colours)) : palette[i % unsigned(colours)];
    };
    for (std::uint32_t &p : pixels)
        p = colour(0);
    std::uint32_t noise = 12345;
    while (bytes.left()) {
        const unsigned kind = bytes.next();
        const int x = int(bytes.next() % unsigned(width)), y = int(bytes.next() % unsigned(height));
        const int w = 1 + int(bytes.next() % unsigned(width)),
                  h = 1 + int(bytes.next() % unsigned(height));
        const std::uint32_t c = colour(kind / 5);
        switch (kind % 5) {
        case 0: // a filled rectangle
        case 1:
            for (int py = y; py < y + h; ++py)
                for (int px = x; px < x + w; ++px)
                    set(px, py, c);
            break;
        case 2: // an outline
            for (int px = x; px < x + w; ++px) {
                set(px, y, c);
                set(px, y + h - 1, c);
            }
            for (int py = y; py < y + h; ++py) {
                set(x, py, c);
                set(x + w - 1, py, c);
            }
            break;
        case 3: // a pixel
            set(x, y, c);
            break;
        default: // a patch of noise around the colour, or of the palette's colours
            for (int py = y; py < y + h; ++py)
                for (int px = x; px < x + w; ++px) {
                    noise = noise * 1103515245 + 12345;
                    const unsigned r = noise >> 16;
                    if (indexed) {
                        set(px, py, colour(r));
                        continue;
                    }
                    std::uint32_t v = 0;
                    for (int i = 0; i < 3; ++i) {
                        const int level
                            = int((c >> (8 * i)) & 0xFF) + int((r >> (4 * i)) % 33) - 16;
                        v |= std::uint32_t(std::clamp(level, 0, 255)) << (8 * i);
                    }
                    set(px, py, v);
                }
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);

    const detect::Detection detection = detect::findCaps(picture, options);
    const detect::Box &area = detection.area;
    check(area.x == 0 && area.y == 0 && area.w == std::min(width, detect::ToolbarWidth)
          && area.h == std::min(height, detect::ToolbarHeight));
    check(detection.capAt.size() == std::size_t(area.w) * std::size_t(area.h));
    const auto capAt = [&](int x, int y) {
        return detection.capAt[std::size_t(y) * std::size_t(area.w) + std::size_t(x)];
    };
    const int caps = int(detection.caps.size());
    for (const int k : detection.capAt)
        check(k >= -1 && k < caps);

    // Which zone each pixel is in, -1 for none.
    std::vector<int> zoneCap(detection.capAt.size(), -1);
    for (int n = 0; n < caps; ++n) {
        const detect::Cap &cap = detection.caps[std::size_t(n)];
        check(!cap.zones.empty());
        check(n == 0 || !readingOrder(cap.bounds, detection.caps[std::size_t(n) - 1].bounds));
        check(cap.bounds.w >= detection.bounds.minWidth
              && cap.bounds.h >= detection.bounds.minHeight);
        check(std::is_sorted(cap.zones.begin(), cap.zones.end(), readingOrder));
        detect::Box bounds;
        for (const detect::Box &zone : cap.zones) {
            check(zone.w > 0 && zone.h > 0 && area.contains(zone));
            bounds = bounds.united(zone);
            for (int y = zone.y; y < zone.bottom(); ++y)
                for (int x = zone.x; x < zone.right(); ++x) {
                    int &at = zoneCap[std::size_t(y) * std::size_t(area.w) + std::size_t(x)];
                    check(at < 0); // no two zones overlap
                    at = n;
                    check(capAt(x, y) < 0 || capAt(x, y) == n); // no other cap's pixel
                }
        }
        check(bounds == cap.bounds);
    }
    for (int y = 0; y < area.h; ++y)
        for (int x = 0; x < area.w; ++x)
            if (capAt(x, y) >= 0)
                check(zoneCap[std::size_t(y) * std::size_t(area.w) + std::size_t(x)]
                      == capAt(x, y));

    for (int n = 0; n < caps; ++n) {
        const detect::Cap &cap = detection.caps[std::size_t(n)];
        if (!cap.l)
            continue;
        check(cap.zones.size() == 2);
        const detect::Box &box = cap.bounds, &upper = cap.zones[0], &lower = cap.zones[1];
        // One part spans the box's width, the other is narrower by the notch, flush with one
        // side; together they fill the box's height.
        const bool upperWide = upper.w == box.w;
        const detect::Box &wide = upperWide ? upper : lower, &narrow = upperWide ? lower : upper;
        check(wide.x == box.x && wide.w == box.w && narrow.w < box.w);
        check(narrow.x == box.x || narrow.right() == box.right());
        check(upper.y == box.y && upper.bottom() == lower.y && lower.bottom() == box.bottom());
        const detect::Box notch {narrow.x == box.x ? narrow.right() : box.x, narrow.y,
                                 box.w - narrow.w, narrow.h};
        check(notch.w >= detect::MinNotchSide && notch.h >= detect::MinNotchSide);
        check(3 * notch.w >= box.w || 3 * notch.h >= box.h);
        for (int y = notch.y; y < notch.bottom(); ++y)
            for (int x = notch.x; x < notch.right(); ++x)
                check(capAt(x, y) != n);
        for (const detect::Box &part : cap.zones) {
            long long own = 0;
            for (int y = part.y; y < part.bottom(); ++y)
                for (int x = part.x; x < part.right(); ++x)
                    own += capAt(x, y) == n;
            check(10 * own >= 9 * (long long)part.w * part.h);
        }
    }
    return 0;
}
