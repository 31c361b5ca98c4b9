#pragma once

#include <optional>
#include <string>
#include <string_view>

// HTML's character references as legends in the layout editor's format write them: "&uarr;",
// "&crarr;", "&#8679;", "&#x232B;".
namespace layout {

// The text the reference at the start of `text` stands for, and how many bytes it takes; no
// value when `text` does not start with one (a "&" that is only an ampersand).
struct DecodedReference
{
    std::string text;
    std::size_t length = 0;
};
std::optional<DecodedReference> characterReference(std::string_view text);

} // namespace layout
