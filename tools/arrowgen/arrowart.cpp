#include "arrowart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace arrowart {

namespace {

constexpr double White = 255;
constexpr double Flat = 226;
constexpr double ArrowGrey = 80;

int at(int x, int y)
{
    return y * Size + x;
}

// The light upper-left edge, from the left corner (0, 15) to the top corner (15, 0).
constexpr std::array<double, 16> UpperLeftEdge {89,  137, 166, 176, 178, 179, 179, 179,
                                                179, 179, 179, 179, 178, 173, 153, 111};

// The face's shading towards each side, from the pixel next to the outline inward along a row;
// beyond the last value the face is flat.
const std::vector<double> UpperLeftSide {246, 244, 241, 237, 233, 230, 227};
const std::vector<double> UpperRightSide {205, 212, 219, 224};
const std::vector<double> LowerLeftSide {191, 199, 209, 217, 222, 225, 225};
const std::vector<double> LowerRightSide {95, 116, 144, 173, 196, 212, 220, 224};

// A face pixel's shade. Each side lends its profile at the pixel's distance from that side
// along the row, with a weight that falls to nothing where its profile reaches the flat grey;
// away from the corners one side alone decides, and at a corner the two sides' shadings blend.
double faceGrey(int x, int y)
{
    const std::pair<const std::vector<double> *, int> sides[] = {
        {&UpperLeftSide, x + y - 16},
        {&UpperRightSide, 14 + y - x},
        {&LowerLeftSide, 14 + x - y},
        {&LowerRightSide, 44 - x - y},
    };
    double weights = 0;
    double shift = 0;
    for (const auto &[profile, inward] : sides) {
        const int length = int(profile->size());
        if (inward >= length)
            continue;
        const double weight = double(length - inward) / length;
        weights += weight;
        shift += weight * ((*profile)[inward] - Flat);
    }
    return weights > 0 ? Flat + shift / weights : Flat;
}

double outlineGrey(int x, int y)
{
    if (x + y == 15)
        return UpperLeftEdge[x];
    if (x == 16 && y == 1)
        return 60;
    if (x == 1 && y == 16)
        return 31;
    return 0;
}

struct Point
{
    double x;
    double y;
};
using Polygon = std::vector<Point>;

// The up arrow in edge coordinates: tip, rear corners, and a base notched by a smooth curve
// whose deepest point lies under the tip.
Polygon upArrow()
{
    const Point tip {15.6, 6.8};
    const Point leftCorner {8.8, 20.0};
    const Point rightCorner {22.3, 19.8};
    const double notchLeft = 11.8;
    const double notchRight = 19.4;
    const Point deepest {15.5, 17.4};
    auto base = [&](double x) {
        return leftCorner.y
            + (x - leftCorner.x) * (rightCorner.y - leftCorner.y) / (rightCorner.x - leftCorner.x);
    };
    Polygon shape {tip, rightCorner};
    // Each half of the notch leaves the base without a kink and is level at its deepest point.
    constexpr int Steps = 48;
    auto half = [&](double from, bool outward) {
        for (int i = 0; i <= Steps; ++i) {
            const double u = double(outward ? Steps - i : i) / Steps;
            const double x = from + (deepest.x - from) * u;
            const double ease = (1 - std::cos(std::numbers::pi * u)) / 2;
            shape.push_back({x, base(x) - (base(x) - deepest.y) * ease});
        }
    };
    half(notchRight, false);
    half(notchLeft, true);
    shape.push_back(leftCorner);
    return shape;
}

// Each direction's arrow is the up arrow turned about the centre and nudged by a fraction of a
// pixel, so that its solid part sits where that direction's artwork wants it.
Polygon placedArrow(Direction direction)
{
    constexpr double c = Size / 2.0;
    Polygon shape = upArrow();
    for (Point &p : shape) {
        const double dx = p.x - c;
        const double dy = p.y - c;
        switch (direction) {
        case Direction::Up:
            break;
        case Direction::Right: // a quarter turn clockwise
            p = {c - dy + 0.15, c + dx + 0.05};
            break;
        case Direction::Left: // a quarter turn anticlockwise
            p = {c + dy - 0.05, c - dx + 0.2};
            break;
        case Direction::Down: // half a turn, a little higher
            p = {c - dx + 0.15, c - dy - 0.35};
            break;
        }
    }
    return shape;
}

// The part of the polygon inside one side of a pixel's square (Sutherland-Hodgman); the
// square is convex, so the clipped polygon has exactly the area of the overlap.
template<typename Inside, typename Cross>
Polygon clip(const Polygon &in, Inside inside, Cross cross)
{
    Polygon out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Point &a = in[i];
        const Point &b = in[(i + 1) % in.size()];
        const bool aIn = inside(a);
        const bool bIn = inside(b);
        if (aIn)
            out.push_back(a);
        if (aIn != bIn)
            out.push_back(cross(a, b));
    }
    return out;
}

double area(const Polygon &shape)
{
    double twice = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Point &a = shape[i];
        const Point &b = shape[(i + 1) % shape.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

double coverage(const Polygon &shape, int px, int py)
{
    auto atX = [](double edge) {
        return [edge](const Point &a, const Point &b) {
            return Point {edge, a.y + (b.y - a.y) * (edge - a.x) / (b.x - a.x)};
        };
    };
    auto atY = [](double edge) {
        return [edge](const Point &a, const Point &b) {
            return Point {a.x + (b.x - a.x) * (edge - a.y) / (b.y - a.y), edge};
        };
    };
    const double left = px, right = px + 1, top = py, bottom = py + 1;
    Polygon part = clip(
        shape, [&](const Point &p) { return p.x >= left; }, atX(left));
    part = clip(
        part, [&](const Point &p) { return p.x <= right; }, atX(right));
    part = clip(
        part, [&](const Point &p) { return p.y >= top; }, atY(top));
    part = clip(
        part, [&](const Point &p) { return p.y <= bottom; }, atY(bottom));
    return part.size() < 3 ? 0.0 : std::clamp(area(part), 0.0, 1.0);
}

image::TBitmap greyBitmap(const Greys &greys)
{
    std::vector<std::uint32_t> table(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        table[i] = i * 0x010101u;
    image::TBitmap bitmap(Size, Size, 8, std::move(table));
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            bitmap.SetPixel(x, y,
                            std::uint32_t(std::lround(std::clamp(greys[at(x, y)], 0.0, 255.0))));
    return bitmap;
}

} // namespace

bool inDiamond(int x, int y)
{
    return std::abs(x - 15) + std::abs(y - 15) <= 15;
}

Greys upBody()
{
    Greys body;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const int ring = std::abs(x - 15) + std::abs(y - 15);
            body[at(x, y)] = ring > 15 ? White : ring == 15 ? outlineGrey(x, y) : faceGrey(x, y);
        }
    }
    return body;
}

Greys downBody()
{
    const Greys up = upBody();
    Greys down;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            down[at(x, y)] = up[at(Size - 1 - x, Size - 1 - y)];
    return down;
}

Greys arrowCoverage(Direction direction)
{
    const Polygon shape = placedArrow(direction);
    Greys share;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            share[at(x, y)] = coverage(shape, x, y);
    return share;
}

image::TBitmap arrowImage(Direction direction, bool pressed)
{
    Greys greys = pressed ? downBody() : upBody();
    const Greys share = arrowCoverage(direction);
    for (int i = 0; i < Size * Size; ++i)
        greys[i] = ArrowGrey * share[i] + greys[i] * (1 - share[i]);
    return greyBitmap(greys);
}

image::TBitmap diamondMask()
{
    image::TBitmap mask(Size, Size, 1, {0xFFFFFF, 0x000000});
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            if (inDiamond(x, y))
                mask.SetPixel(x, y, 1);
    return mask;
}

std::vector<NamedBitmap> allArtwork()
{
    std::vector<NamedBitmap> art;
    art.push_back({"diamond-mask.bmp", diamondMask()});
    const std::pair<Direction, const char *> directions[] = {
        {Direction::Up, "up"},
        {Direction::Down, "down"},
        {Direction::Left, "left"},
        {Direction::Right, "right"},
    };
    for (const auto &[direction, name] : directions) {
        art.push_back({std::string("arrow-") + name + ".bmp", arrowImage(direction, false)});
        art.push_back({std::string("arrow-") + name + "-pressed.bmp", arrowImage(direction, true)});
    }
    return art;
}

} // namespace arrowart
