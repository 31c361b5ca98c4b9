#pragma once

// Boxes as "x,y wxh" in the failures of tests that compare them.
#include "detect/regions.h"

#include <ostream>

namespace detect {
inline void PrintTo(const Box &box, std::ostream *out)
{
    *out << box.x << "," << box.y << " " << box.w << "x" << box.h;
}
} // namespace detect
