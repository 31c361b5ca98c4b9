/*
 * Names keys for messages and works out where a turned key lies. Positions go through boundingBox,
 * which turns the corners of a key's rectangles with the cosine and sine from turnOf and takes the
 * box around them; turnedUpright reuses it for a single rectangle.
 */
#include "keyboardlayout.h"

#include <algorithm>
#include <cmath>

namespace layout {

const std::string &LayoutKey::firstLegend() const
{
    for (const std::string &legend : legends) {
        if (!legend.empty())
            return legend;
    }
    // Static because the method returns a reference, which must outlive the call.
    static const std::string none;
    return none;
}

std::string LayoutKey::describe() const
{
    const std::string &legend = firstLegend();
    if (legend.empty())
        return "key " + std::to_string(indexInRow);
    // A message is one line: a legend's own line breaks and tabs become spaces.
    std::string shown;
    // The cast keeps UTF-8 bytes from 0x80 up from counting as negative, and so becoming spaces,
    // where char is signed.
    for (const char c : legend)
        shown += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    return "key \"" + shown + "\"";
}

std::pair<double, double> turnOf(double degrees)
{
    const double turns = degrees / 90;
    if (turns == std::floor(turns)) {
        // fmod keeps the sign, so 4 is added before the last remainder: -90 degrees is -1 turns,
        // then 3, and gives {0, -1}.
        switch ((long long)(std::fmod(turns, 4.0) + 4) % 4) {
        case 0:
            return {1, 0};
        case 1:
            return {0, 1};
        case 2:
            return {-1, 0};
        default:
            return {0, -1};
        }
    }
    const double radians = degrees * 3.14159265358979323846 / 180;
    return {std::cos(radians), std::sin(radians)};
}

UnitRect boundingBox(const LayoutKey &key)
{
    const std::pair<double, double> turn = turnOf(key.rotation);
    const double c = turn.first, s = turn.second;
    bool first = true;
    double left = 0, top = 0, right = 0, bottom = 0;
    const auto add = [&](const UnitRect &r) {
        for (const double x : {r.x, r.x + r.w}) {
            for (const double y : {r.y, r.y + r.h}) {
                double px = x, py = y;
                if (key.rotation != 0) {
                    // With y growing downward this turns clockwise: a rectangle 2 wide and 1 high
                    // at the origin, turned 90 degrees about it, gives the box {-1, 0, 1, 2}.
                    const double dx = x - key.rotationX, dy = y - key.rotationY;
                    px = key.rotationX + dx * c - dy * s;
                    py = key.rotationY + dx * s + dy * c;
                }
                left = first ? px : std::min(left, px);
                top = first ? py : std::min(top, py);
                right = first ? px : std::max(right, px);
                bottom = first ? py : std::max(bottom, py);
                first = false;
            }
        }
    };
    add(key.rect);
    if (key.hasSecondRect)
        add(key.secondRect);
    return {left, top, right - left, bottom - top};
}

bool isUpright(const LayoutKey &key)
{
    return key.rotation / 90 == std::floor(key.rotation / 90);
}

UnitRect turnedUpright(const LayoutKey &key, const UnitRect &r)
{
    // The copy keeps the rotation and its centre; with the second rectangle off, the box is `r`
    // itself as turned, provided the key is upright.
    LayoutKey one = key;
    one.rect = r;
    one.hasSecondRect = false;
    return boundingBox(one);
}

} // namespace layout
