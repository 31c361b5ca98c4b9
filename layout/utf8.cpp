#include "utf8.h"

namespace layout {

std::u32string decodeUtf8(std::string_view text)
{
    std::u32string decoded;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80  ? 1
            : (byte >> 5) == 0x6  ? 2
            : (byte >> 4) == 0xE  ? 3
            : (byte >> 3) == 0x1E ? 4
                                  : 0;
        char32_t value = length == 1 ? byte
            : length == 2            ? byte & 0x1F
            : length == 3            ? byte & 0x0F
                                     : byte & 0x07;
        bool valid = length > 0 && i + std::size_t(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            valid = (next >> 6) == 0x2;
            value = (value << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not characters.
        static constexpr char32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid
            && (value < Smallest[length] || value > 0x10FFFF
                || (value >= 0xD800 && value <= 0xDFFF)))
            valid = false;
        if (!valid) {
            decoded += U'\uFFFD';
            ++i;
            continue;
        }
        decoded += value;
        i += std::size_t(length);
    }
    return decoded;
}

std::string encodeUtf8(std::u32string_view text)
{
    std::string encoded;
    for (const char32_t c : text) {
        if (c < 0x80) {
            encoded += char(c);
        } else if (c < 0x800) {
            encoded += char(0xC0 | (c >> 6));
            encoded += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            encoded += char(0xE0 | (c >> 12));
            encoded += char(0x80 | ((c >> 6) & 0x3F));
            encoded += char(0x80 | (c & 0x3F));
        } else {
            encoded += char(0xF0 | (c >> 18));
            encoded += char(0x80 | ((c >> 12) & 0x3F));
            encoded += char(0x80 | ((c >> 6) & 0x3F));
            encoded += char(0x80 | (c & 0x3F));
        }
    }
    return encoded;
}

} // namespace layout
