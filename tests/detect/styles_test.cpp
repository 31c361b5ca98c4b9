// The cap finder on toolbars drawn each way people draw them (styles.h): at the default
// options every cap is found within a pixel and nothing else is, and at every tolerance no two
// zones overlap and no zone takes another cap's pixels.
#include "printbox.h"
#include "styles.h"

#include "detect/capfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace detecttest;
using detect::Box;

namespace {

bool within1(const Box &a, const Box &b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1
        && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
}

// What a detection of a style's picture got right and wrong.
struct Outcome
{
    std::size_t found = 0; // caps drawn that were found within a pixel, once
    std::size_t extra = 0; // caps found that are none of the drawn ones
    std::vector<std::string> faults;
};

// Zones inside the picture and overlapping nowhere, none taking a pixel of the core of another
// cap that was found, each cap's zones covering its own core but for its outermost pixels.
// `drawnCap` tells for each cap found the drawn one it is, -1 for none.
void checkZones(const StylePicture &style, const detect::Detection &detection,
                const std::vector<int> &drawnCap, std::vector<std::string> &faults)
{
    const int width = style.picture.Width(), height = style.picture.Height();
    std::vector<bool> found(style.caps.size(), false);
    for (const int k : drawnCap)
        if (k >= 0)
            found[std::size_t(k)] = true;
    std::vector<int> zoneOf(std::size_t(width) * std::size_t(height), -1);
    for (std::size_t n = 0; n < detection.caps.size(); ++n)
        for (const Box &zone : detection.caps[n].zones) {
            if (zone.x < 0 || zone.y < 0 || zone.right() > width || zone.bottom() > height
                || zone.w <= 0 || zone.h <= 0) {
                faults.push_back("a zone outside the picture");
                continue;
            }
            for (int y = zone.y; y < zone.bottom(); ++y)
                for (int x = zone.x; x < zone.right(); ++x) {
                    int &at = zoneOf[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    if (at >= 0)
                        faults.push_back("two zones overlap");
                    at = int(n);
                    const int core
                        = style.core[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    if (core >= 0 && found[std::size_t(core)] && core != drawnCap[n])
                        faults.push_back("a zone takes another cap's pixels");
                }
        }
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            const auto at = [&](int px, int py) {
                return style.core[std::size_t(py) * std::size_t(width) + std::size_t(px)];
            };
            const int cap = at(x, y);
            if (cap < 0 || !found[std::size_t(cap)] || at(x - 1, y) != cap || at(x + 1, y) != cap
                || at(x, y - 1) != cap || at(x, y + 1) != cap)
                continue;
            const int zone = zoneOf[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            if (zone < 0 || drawnCap[std::size_t(zone)] != cap)
                faults.push_back("a cap's pixel outside its zones");
        }
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
}

Outcome judge(const StylePicture &style, const detect::Detection &detection)
{
    Outcome outcome;
    std::vector<int> drawnCap; // each cap found: the drawn one it is, -1 for none
    std::vector<bool> taken(style.caps.size(), false);
    for (const detect::Cap &cap : detection.caps) {
        int match = -1;
        for (std::size_t k = 0; k < style.caps.size() && match < 0; ++k)
            if (!taken[k] && within1(cap.bounds, style.caps[k]))
                match = int(k);
        drawnCap.push_back(match);
        if (match < 0) {
            ++outcome.extra;
            std::ostringstream text;
            detect::PrintTo(cap.bounds, &text);
            outcome.faults.push_back("a cap at " + text.str() + " that none is");
            continue;
        }
        taken[std::size_t(match)] = true;
        ++outcome.found;
        const int zones = style.zones[std::size_t(match)];
        if (zones > 0 && int(cap.zones.size()) != zones)
            outcome.faults.push_back("a cap of " + std::to_string(cap.zones.size())
                                     + " zones instead of " + std::to_string(zones));
    }
    for (std::size_t k = 0; k < style.caps.size(); ++k)
        if (!taken[k]) {
            std::ostringstream text;
            detect::PrintTo(style.caps[k], &text);
            outcome.faults.push_back("the cap at " + text.str() + " not found");
        }
    checkZones(style, detection, drawnCap, outcome.faults);
    return outcome;
}

class Styles : public testing::TestWithParam<Style>
{ };

TEST_P(Styles, EveryCapFoundWithinAPixelAtTheDefaultOptionsAndNothingElse)
{
    const StylePicture style = GetParam().draw();
    const detect::Detection detection = detect::findCaps(style.picture);
    const Outcome outcome = judge(style, detection);
    std::printf("[ figures  ] %-56s caps %3zu, found %3zu, extra %3zu\n", GetParam().name,
                style.caps.size(), outcome.found, outcome.extra);
    EXPECT_EQ(outcome.found, style.caps.size());
    EXPECT_EQ(outcome.extra, 0u);
    for (const std::string &fault : outcome.faults)
        ADD_FAILURE() << fault;
}

TEST_P(Styles, AtEveryToleranceNoTwoZonesOverlap)
{
    const StylePicture style = GetParam().draw();
    for (int tolerance = 0; tolerance <= 64; ++tolerance) {
        SCOPED_TRACE("--tolerance " + std::to_string(tolerance));
        detect::DetectOptions options;
        options.tolerance = tolerance;
        const detect::Detection detection = detect::findCaps(style.picture, options);
        // Where a drawn cap comes out in pieces, each piece is a cap of its own: only the zones
        // themselves are judged.
        std::vector<std::string> faults;
        checkZones(style, detection, std::vector<int>(detection.caps.size(), -1), faults);
        for (const std::string &fault : faults)
            ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(DrawnPictures, Styles, testing::ValuesIn(styles()),
                         [](const testing::TestParamInfo<Style> &info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
