/*
 * Converts between UTF-8 and code points by looping over the platform's single-character helpers.
 */
#include "utf8.h"

#include "platform/utf8.h"

namespace layout {

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string decoded;
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = platform::utf8Sequence(text, i, code);
        decoded += length == 0 ? U'\uFFFD' : code;
        // Stepping one byte past a malformed one keeps the loop moving and resumes at the next
        // byte.
        i += length == 0 ? 1 : length;
    }
    return decoded;
}

std::string encodeUtf8(std::u32string_view text)
{
    std::string encoded;
    for (const char32_t c : text)
        platform::appendUtf8(encoded, c);
    return encoded;
}

} // namespace layout
