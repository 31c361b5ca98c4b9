#pragma once

#include "capzones.h"
#include "cleaning.h"
#include "regions.h"

#include "image/bitmap.h"

#include <string>
#include <vector>

// The key caps of a toolbar picture, found by the rule the user reads in tvk's manual:
//
// - Only the toolbar area is read: the first 320 x 120 pixels, those tvk build takes.
// - Pixels are grouped into regions of one colour (regions.h) within the tolerance, on the
//   picture as it is or, for a noisy one, with its specks smoothed (cleaning.h).
// - The background is the region that lies between the caps: the one whose neighbours of a
//   cap's size cover the most pixels (on a tie, the one covering most of the picture's
//   border). It is never a cap.
// - A cap is a region whose box, with the pixels it wholly encloses (its legend, anti-aliased
//   or not), is within the size bounds (by default at least 4 x 4 and at most the toolbar
//   area), covers less than half the toolbar area, and is at least half filled by it.
// - The outermost such region counts: what it encloses belongs to it, so an outline drawn as a
//   closed ring of its own is the cap, with the face and the legend inside. A region that
//   encloses several such regions that together cover more pixels than it does is a grid of
//   lines shared by them; it is not a cap, and the regions it encloses are looked at instead.
//   Among them, one within the box of a larger one does not count: a legend drawn against the
//   outline cuts pieces off the face, but lies within the face's box.
// - A region that would be a cap but lies within the box of a larger cap and touches it is that
//   cap's (a legend drawn against the edge of a face without an outline, or against a grid's
//   line).
// - Caps without an outline of their own that touch along a long edge, each beside the other,
//   and together with what lies between them fill at least nine tenths of their joint box are
//   one cap: a face of several colours (a glossy upper half, bands across it, a face cut in
//   two by its legend).
// - A cap takes its own outline or bevel pieces along: every region other than the background
//   that touches this cap and no other one and lies within a third of the cap's smaller side
//   around it (a lighter top-left and a darker bottom-right edge, an anti-aliased corner). A
//   piece that reaches beyond the cap's box must run along at least half of that side, and
//   pieces that reach beyond it only on one side or on the two sides of one corner are the
//   cap's shadow, not the cap.
// - A cap's zones cover its pixels and no other cap's, and never overlap another cap's zones:
//   a cap's box, or, for an L (exactly one corner of the box cut away by a notch of at least 4
//   x 4 and a third of the box's width or height, the notch background or other caps, each
//   part at least nine tenths the cap's own pixels), its upper and its lower part; where those
//   would take in another cap's pixels or zones, as few rectangles as cover its pixels without
//   them. Smaller caps are given their zones first.
namespace detect {

// The toolbar area: what tvk build takes of a picture.
constexpr int ToolbarWidth = 320, ToolbarHeight = 120;

// A tolerance estimated from the picture: FlatTolerance for a picture whose faces are flat,
// what its noise asks for otherwise (cleaning.h).
constexpr int AutoTolerance = -1;
constexpr int DefaultMinSide = 4;

struct DetectOptions
{
    // Two pixels are of one colour when no channel differs by more than this (0: equal); an
    // explicit tolerance reads the picture as it is, noisy or not.
    int tolerance = AutoTolerance;
    int minWidth = DefaultMinSide;
    int minHeight = DefaultMinSide;
    int maxWidth = 0; // 0: the toolbar area's width
    int maxHeight = 0; // 0: the toolbar area's height
};

struct Cap
{
    Box bounds; // the cap with its own outline or bevel: the box of its zones
    std::vector<Box> zones; // in reading order
    bool l = false; // the zones are the two parts of an L
};

// Regions that would have been caps (each at least half filling its box with what it
// encloses, none inside another one counted) but for:
struct LeftOut
{
    int smaller = 0; // the least size
    int larger = 0; // the largest size, or half the toolbar area
    int background = 0; // being taken as the background
};

struct Detection
{
    std::vector<Cap> caps; // by the top edge of their bounds, then by the left edge
    Box area; // the part of the picture read
    int tolerance = FlatTolerance; // the tolerance used
    bool smoothed = false; // whether the picture was read as a noisy one
    DetectOptions bounds; // the size bounds applied
    LeftOut leftOut;
    // Each pixel of the area, row by row: the cap (in `caps`) it belongs to, -1 for none.
    std::vector<int> capAt;
};

Detection findCaps(const image::TBitmap &picture, const DetectOptions &options = {});

// What the user is told besides the zones, a line each: that only the toolbar area of a larger
// picture was read, and how many regions were left out and why.
std::vector<std::string> detectionNotes(const image::TBitmap &picture, const Detection &detection);

} // namespace detect
