/*
 * Converts between text and integers in plain scans; the parser reports every rejected input as a
 * ConvertError carrying the whole text.
 */
#include "convert.h"

#include "errors.h"

namespace platform {

std::int32_t StrToInt(const std::string &text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left to read: an empty text, a lone sign, or a bare "$" or "0x".
    if (i == n)
        throw ConvertError(text);

    // The magnitude may reach 2^31 for the most negative value; anything past that fails.
    constexpr std::int64_t limit = std::int64_t(1) << 31;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw ConvertError(text);
        value = value * base + digit;
        // Checked after each digit, so value stays below 2^31 * 16 + 16 and the 64-bit product
        // cannot overflow, however long the text.
        if (value > limit)
            throw ConvertError(text);
    }
    if (negative)
        value = -value;
    // "2147483648" passes the loop but fits only when negated.
    if (value >= limit)
        throw ConvertError(text);
    return static_cast<std::int32_t>(value);
}

std::string IntToStr(std::int64_t value)
{
    return std::to_string(value);
}

std::string groupedDigits(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so an insertion never shifts the positions still to come: 1234567
    // becomes 1234,567, then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

} // namespace platform
