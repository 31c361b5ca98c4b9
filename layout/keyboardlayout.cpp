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
    for (const char c : legend)
        shown += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    return "key \"" + shown + "\"";
}

UnitRect boundingBox(const LayoutKey &key)
{
    double left = key.rect.x, top = key.rect.y, right = left, bottom = top;
    const double turn = key.rotation * 3.14159265358979323846 / 180;
    const double c = std::cos(turn), s = std::sin(turn);
    const auto add = [&](const UnitRect &r) {
        for (const double x : {r.x, r.x + r.w}) {
            for (const double y : {r.y, r.y + r.h}) {
                double px = x, py = y;
                if (key.rotation != 0) {
                    const double dx = x - key.rotationX, dy = y - key.rotationY;
                    px = key.rotationX + dx * c - dy * s;
                    py = key.rotationY + dx * s + dy * c;
                }
                left = std::min(left, px);
                top = std::min(top, py);
                right = std::max(right, px);
                bottom = std::max(bottom, py);
            }
        }
    };
    left = right = key.rect.x;
    top = bottom = key.rect.y;
    if (key.rotation != 0) {
        // Started from a corner as turned, not as written.
        left = right
            = key.rotationX + (key.rect.x - key.rotationX) * c - (key.rect.y - key.rotationY) * s;
        top = bottom
            = key.rotationY + (key.rect.x - key.rotationX) * s + (key.rect.y - key.rotationY) * c;
    }
    add(key.rect);
    if (key.hasSecondRect)
        add(key.secondRect);
    return {left, top, right - left, bottom - top};
}

} // namespace layout
