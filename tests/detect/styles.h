#pragma once

// Toolbar pictures in each of the ways people draw toolbars (painter.h), each with the caps it
// shows: the rectangle each was drawn in and the pixels it covers.
#include "painter.h"

#include <functional>
#include <string>
#include <vector>

namespace detecttest {

struct StylePicture
{
    image::TBitmap picture;
    std::vector<Box> caps; // each cap's box, as drawn
    // How many zones each cap takes: 1 for a rectangle, 2 for an L; 0 where its neighbours
    // decide (a round button whose box takes in another's pixels).
    std::vector<int> zones;
    // Each pixel's cap where the cap's shape covers it wholly, -1 elsewhere: no zone of
    // another cap may take it.
    std::vector<int> core;
};

struct Style
{
    const char *name;
    std::function<StylePicture()> draw;
};

// Every style, each drawn the same every time (seeded).
const std::vector<Style> &styles();

} // namespace detecttest
