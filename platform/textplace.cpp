/*
 * Turns a byte offset into an editor's line and column by counting what stands before it, and
 * words JSON errors around such a place.
 */
#include "platform/textplace.h"

#include <algorithm>

namespace platform {

std::size_t columnOf(std::string_view text, std::size_t lineStart, std::size_t offset)
{
    std::size_t column = 1;
    // Continuation bytes (10xxxxxx) add nothing, so "é" (C3 A9) is one column.
    for (std::size_t i = lineStart; i < offset && i < text.size(); ++i)
        column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return column;
}

TextPlace placeOf(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    return {std::size_t(std::count(before.begin(), before.end(), '\n')) + 1,
            columnOf(text, lineStart, offset)};
}

std::string badJson(const std::string &file, TextPlace place, const std::string &what)
{
    return file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column)
        + ": bad JSON: " + what;
}

} // namespace platform
