#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A keyboard layout as the keyboard-layout editor describes it: keys placed in key units
// (1 unit = the pitch of a letter key), each with up to twelve legends, their colours and
// sizes. Positions are read, never rounded, so that fitting decides every pixel.
namespace layout {

// The twelve legend positions, in the order they are stored here: a 3 x 3 grid on the cap's
// top face, row by row, then the three positions on its front.
enum LegendPosition {
    TopLeft,
    TopCenter,
    TopRight,
    CenterLeft,
    Center,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
    FrontLeft,
    FrontCenter,
    FrontRight,
};
constexpr int LegendPositions = 12;

// Colours are 0x00BBGGRR, as the bitmaps take them.
constexpr std::uint32_t rgb(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
constexpr std::uint32_t DefaultBackground = rgb(0xEE, 0xEE, 0xEE);
constexpr std::uint32_t DefaultCapColor = rgb(0xCC, 0xCC, 0xCC);
constexpr std::uint32_t DefaultLegendColor = rgb(0, 0, 0);
constexpr int DefaultLegendSize = 3; // the format's sizes run from 1 to 9

// A rectangle in key units.
struct UnitRect
{
    double x = 0;
    double y = 0;
    double w = 1;
    double h = 1;
    friend bool operator==(const UnitRect &, const UnitRect &) = default;
};

struct LayoutKey
{
    int row = 0; // counted from 1, as messages name it
    int indexInRow = 0; // the key's place among the row's keys, from 1
    UnitRect rect;
    // A stepped or L-shaped key (the ISO Enter) has a second rectangle, placed in the layout
    // like the first; both are the key.
    bool hasSecondRect = false;
    UnitRect secondRect;
    std::array<std::string, LegendPositions> legends;
    std::array<std::uint32_t, LegendPositions> legendColors {};
    std::array<int, LegendPositions> legendSizes {};
    std::uint32_t capColor = DefaultCapColor;
    bool decal = false; // drawn without a cap, never bound
    bool ghost = false; // drawn faded, never bound
    // Turned by `rotation` degrees clockwise about (rotationX, rotationY), in key units.
    double rotation = 0;
    double rotationX = 0;
    double rotationY = 0;

    // The first legend that is not empty, in position order; empty for a blank cap.
    const std::string &firstLegend() const;
    // How messages name the key: `key "Esc"`, or `key 4` for a blank cap.
    std::string describe() const;
};

// The cosine and sine of a turn of `degrees`, exact for the quarter turns.
std::pair<double, double> turnOf(double degrees);

// Where a key lies in the layout, its rotation applied: the box around its rectangles.
UnitRect boundingBox(const LayoutKey &key);

// Whether a key is turned by a quarter turn or more of them (or not at all): its rectangles
// are then upright as turned.
bool isUpright(const LayoutKey &key);

// The rectangle `r` of a key upright as turned (isUpright), in the layout's units.
UnitRect turnedUpright(const LayoutKey &key, const UnitRect &r);

struct KeyboardLayout
{
    std::uint32_t background = DefaultBackground;
    std::vector<LayoutKey> keys;
};

} // namespace layout
