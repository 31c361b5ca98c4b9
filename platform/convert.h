#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Text to a signed 32-bit integer: optional leading spaces, an optional sign, then decimal
// digits or a hexadecimal number written "$1F", "0x1F" or "0X1F". Anything else (an empty text,
// a lone sign, trailing characters, a value outside the signed 32-bit range) throws
// ConvertError with the whole text.
std::int32_t StrToInt(const std::string &text);

// Plain decimal, with a leading minus sign for negative values.
std::string IntToStr(std::int64_t value);

// Decimal digits in groups of three, as sizes are written in messages: 38400 as "38,400".
std::string groupedDigits(std::uint64_t value);

} // namespace platform
