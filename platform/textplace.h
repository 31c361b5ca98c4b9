#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Places in a text file as an editor shows them, and the one wording of a JSON syntax error, so
// that every reader of JSON (zone files, keyboard layouts) points at a mistake the same way.
namespace platform {

// Lines from 1; columns from 1, counting characters (UTF-8 sequences), not bytes.
struct TextPlace
{
    std::size_t line = 1;
    std::size_t column = 1;
};

// The place of text[offset] (offset == text.size(): just after the last character).
TextPlace placeOf(std::string_view text, std::size_t offset);

// The column of text[offset] in the line that starts at text[lineStart].
std::size_t columnOf(std::string_view text, std::size_t lineStart, std::size_t offset);

// "FILE:LINE:COLUMN: bad JSON: WHAT", the one wording of a JSON syntax error, pointing at the
// place as compilers and editors do.
std::string badJson(const std::string &file, TextPlace place, const std::string &what);

} // namespace platform
