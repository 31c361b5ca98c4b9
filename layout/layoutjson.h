#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// The text of a keyboard layout as the layout editor gives it: the JSON file it downloads, or
// what its Raw data box shows, which is the same rows without the outer brackets, with the
// names of properties unquoted ({w: 2}) and, in older versions, strings in single quotes.
// Both read alike into one array of rows (and metadata).
namespace layout {

// A syntax error: where it lies (a byte offset into the text) and what it is, in words a user
// can act on.
class LayoutSyntaxError : public std::runtime_error
{
public:
    LayoutSyntaxError(std::size_t offset, const std::string &what)
        : std::runtime_error(what)
        , offset(offset)
    { }
    std::size_t offset;
};

// The layout's JSON as one array: the downloaded form as it is, the Raw data form (values apart
// by commas, or a single row) inside brackets. Throws LayoutSyntaxError.
nlohmann::json parseLayoutText(std::string_view text);

} // namespace layout
