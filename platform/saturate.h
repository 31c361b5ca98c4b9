#pragma once

#include <cstdint>
#include <limits>

// Positions and sizes are signed 32-bit values that the user can drive anywhere (the size edits
// take any integer). Sums of them are formed in 64 bits and clamped back, so that no move or
// resize ever wraps around.
namespace platform {

constexpr std::int32_t saturateToInt32(std::int64_t value)
{
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value);
}

constexpr std::int32_t saturatingAdd(std::int32_t a, std::int64_t b)
{
    return saturateToInt32(static_cast<std::int64_t>(a) + b);
}

} // namespace platform
