#pragma once

#include <string>
#include <string_view>
#include <vector>

// Legends are UTF-8 text; drawing needs their characters one by one.
namespace layout {

// The code points of `text`; a byte that does not start a well-formed sequence gives U+FFFD.
std::u32string decodeUtf8(std::string_view text);

std::string encodeUtf8(std::u32string_view text);

} // namespace layout
