#pragma once

#include "capzones.h"
#include "regions.h"

#include "image/bitmap.h"

#include <vector>

// The key caps of a toolbar picture, found by the rule the user reads in tvk's manual:
//
// - A cap is a region of one colour (regions.h) whose box, with the pixels it wholly encloses
//   (its legend, anti-aliased or not), is within the size bounds (by default at least 4 x 4 and
//   at most half the picture's width and height) and is at least half filled by it. The
//   background (the region covering most of the picture's border) is never a cap.
// - The outermost such region counts: what it encloses belongs to it, so an outline drawn as a
//   closed ring of its own is the cap, with the face and the legend inside. A region that
//   encloses several such regions that together cover more pixels than it does is a grid of
//   lines shared by them; it is not a cap, and the regions it encloses are looked at instead.
//   Among them, one within the box of a larger one does not count: a legend drawn against the
//   outline cuts pieces off the face, but lies within the face's box.
// - A region that would be a cap but lies within the box of a larger cap and touches it is that
//   cap's (a legend drawn against the edge of a face without an outline, or against a grid's
//   line).
// - A cap takes its own outline or bevel pieces along: every region other than the background
//   that touches this cap and no other one and lies within a third of the cap's smaller side
//   around it (a lighter top-left and a darker bottom-right edge, an anti-aliased corner).
// - A cap's zone is the box of the cap with those pieces. A cap with one corner cut away by a
//   notch at least 4 x 4 and at least a third of its width or height (an ISO Enter) gives two
//   zones, its upper and its lower part, that together cover it exactly.
// - Zones never overlap: where a cap's pieces would make its zone overlap another's, both are
//   taken without their pieces; a cap whose zones still overlap a larger cap's is left out.
namespace detect {

constexpr int DefaultTolerance = 10;
constexpr int DefaultMinSide = 4;

struct DetectOptions
{
    // Two pixels are of one colour when no channel differs by more than this (0: equal).
    int tolerance = DefaultTolerance;
    int minWidth = DefaultMinSide;
    int minHeight = DefaultMinSide;
    int maxWidth = 0; // 0: half the picture's width
    int maxHeight = 0; // 0: half the picture's height
};

struct Cap
{
    Box bounds; // the cap with its own outline or bevel
    std::vector<Box> zones; // one, or two for an L-shaped cap, top first
};

struct Detection
{
    std::vector<Cap> caps; // by the top edge of their bounds, then by the left edge
    std::vector<Box> leftOut; // caps whose zones would have overlapped a larger cap's
};

Detection findCaps(const image::TBitmap &picture, const DetectOptions &options = {});

} // namespace detect
