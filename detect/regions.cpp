#include "regions.h"

#include <algorithm>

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

// Every pixel's colour, row after row; one pass over the rows where the format allows it,
// since the finder compares each pixel with its neighbours.
std::vector<std::uint32_t> colours(const platform::TBitmap &picture)
{
    const int width = picture.Width(), height = picture.Height();
    std::vector<std::uint32_t> result(std::size_t(width) * std::size_t(height));
    auto out = result.begin();
    for (int y = 0; y < height; ++y) {
        if (picture.Indexed()) {
            for (int x = 0; x < width; ++x)
                *out++ = picture.Pixel(x, y);
            continue;
        }
        const std::uint8_t *row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, row += 3)
            *out++
                = std::uint32_t(row[2]) | std::uint32_t(row[1]) << 8 | std::uint32_t(row[0]) << 16;
    }
    return result;
}

int findRoot(std::vector<std::int32_t> &parent, int i)
{
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// The root of a set is its first pixel in reading order, so that labels follow reading order.
void join(std::vector<std::int32_t> &parent, int a, int b)
{
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a < b)
        parent[std::size_t(b)] = a;
    else if (b < a)
        parent[std::size_t(a)] = b;
}

} // namespace

Regions::Regions(const platform::TBitmap &picture, int tolerance)
    : m_width(std::max(picture.Width(), 0))
    , m_height(std::max(picture.Height(), 0))
{
    const int width = m_width, height = m_height;
    const std::vector<std::uint32_t> colour = colours(picture);
    const std::size_t count = colour.size();
    std::vector<std::int32_t> parent(count);
    for (int y = 0, i = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, ++i) {
            parent[std::size_t(i)] = i;
            if (x > 0 && sameColour(colour[std::size_t(i)], colour[std::size_t(i - 1)], tolerance))
                join(parent, i, i - 1);
            if (y > 0
                && sameColour(colour[std::size_t(i)], colour[std::size_t(i - width)], tolerance))
                join(parent, i, i - width);
        }
    }

    m_labels.assign(count, -1);
    for (int y = 0, i = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, ++i) {
            const int root = findRoot(parent, i);
            int label = m_labels[std::size_t(root)];
            if (root == i) {
                label = int(m_regions.size());
                m_regions.push_back({{x, y, 1, 1}, 0, 0, i});
            }
            m_labels[std::size_t(i)] = label;
            Region &region = m_regions[std::size_t(label)];
            Box &box = region.box;
            if (x < box.x) {
                box.w += box.x - x;
                box.x = x;
            }
            box.w = std::max(box.w, x - box.x + 1);
            box.h = y - box.y + 1;
            ++region.pixels;
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                ++region.borderPixels;
        }
    }

    int most = -1;
    for (std::size_t r = 0; r < m_regions.size(); ++r) {
        if (m_regions[r].borderPixels > most) {
            most = m_regions[r].borderPixels;
            m_background = int(r);
        }
    }
}

std::vector<int> Regions::holes(int region) const
{
    const Region &r = m_regions[std::size_t(region)];
    std::vector<int> result;
    if (r.pixels == r.box.w * r.box.h)
        return result;

    // The box with a frame of one pixel around it, which lies outside the region: every
    // pixel reached from the frame is outside, what remains unreached is enclosed.
    enum : std::uint8_t { Open, Wall, Outside };
    const int w = r.box.w + 2, h = r.box.h + 2;
    std::vector<std::uint8_t> cell(std::size_t(w) * std::size_t(h), Open);
    std::vector<int> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int at = y * w + x;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                cell[std::size_t(at)] = Outside;
                stack.push_back(at);
            } else if (labelAt((r.box.y + y - 1) * m_width + r.box.x + x - 1) == region) {
                cell[std::size_t(at)] = Wall;
            }
        }
    }
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const int x = at % w, y = at / w;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;
                const int next = ny * w + nx;
                if (cell[std::size_t(next)] == Open) {
                    cell[std::size_t(next)] = Outside;
                    stack.push_back(next);
                }
            }
        }
    }
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            if (cell[std::size_t(y * w + x)] == Open)
                result.push_back((r.box.y + y - 1) * m_width + r.box.x + x - 1);
        }
    }
    return result;
}

} // namespace detect
