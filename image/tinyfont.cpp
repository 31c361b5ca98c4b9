/*
 * Draws short texts into an RgbImage from a built-in table of bit patterns. drawText looks up each
 * character with glyphBits, paints a square of `size` by `size` pixels for every set bit through
 * fillRect, and moves on by GlyphAdvance. textWidth works out the extent from the same advance, so
 * the two have to change together.
 */
#include "image/tinyfont.h"

#include <cctype>

namespace image {

namespace {

// Each glyph is 15 bits, the five rows of three pixels from the top, the leftmost pixel of a row
// in its highest bit.
struct Glyph
{
    // The table holds letters as capitals only, the form glyphBits searches for; a small letter
    // entered here would not be found.
    char c;
    // For 'L', 0x4927 is 100 100 100 100 111 in binary: four rows with the left pixel set, then a
    // full one.
    std::uint16_t bits;
};

// clang-format off
constexpr Glyph Glyphs[] = {
    {'A', 0x2BED}, // .#. #.# ### #.# #.#
    {'B', 0x6BAE}, // ##. #.# ##. #.# ##.
    {'C', 0x3923}, // .## #.. #.. #.. .##
    {'D', 0x6B6E}, // ##. #.# #.# #.# ##.
    {'E', 0x79A7}, // ### #.. ##. #.. ###
    {'F', 0x79A4}, // ### #.. ##. #.. #..
    {'G', 0x396B}, // .## #.. #.# #.# .##
    {'H', 0x5BED}, // #.# #.# ### #.# #.#
    {'I', 0x7497}, // ### .#. .#. .#. ###
    {'J', 0x126A}, // ..# ..# ..# #.# .#.
    {'K', 0x5BAD}, // #.# #.# ##. #.# #.#
    {'L', 0x4927}, // #.. #.. #.. #.. ###
    {'M', 0x5FED}, // #.# ### ### #.# #.#
    {'N', 0x6B6D}, // ##. #.# #.# #.# #.#
    {'O', 0x2B6A}, // .#. #.# #.# #.# .#.
    {'P', 0x6BA4}, // ##. #.# ##. #.. #..
    {'Q', 0x2B73}, // .#. #.# #.# ##. .##
    {'R', 0x6BAD}, // ##. #.# ##. #.# #.#
    {'S', 0x388E}, // .## #.. .#. ..# ##.
    {'T', 0x7492}, // ### .#. .#. .#. .#.
    {'U', 0x5B6F}, // #.# #.# #.# #.# ###
    {'V', 0x5B6A}, // #.# #.# #.# #.# .#.
    {'W', 0x5BFD}, // #.# #.# ### ### #.#
    {'X', 0x5AAD}, // #.# #.# .#. #.# #.#
    {'Y', 0x5A92}, // #.# #.# .#. .#. .#.
    {'Z', 0x72A7}, // ### ..# .#. #.. ###
    {'0', 0x7B6F}, // ### #.# #.# #.# ###
    {'1', 0x2C97}, // .#. ##. .#. .#. ###
    {'2', 0x62A7}, // ##. ..# .#. #.. ###
    {'3', 0x628E}, // ##. ..# .#. ..# ##.
    {'4', 0x5BC9}, // #.# #.# ### ..# ..#
    {'5', 0x798E}, // ### #.. ##. ..# ##.
    {'6', 0x39EF}, // .## #.. ### #.# ###
    {'7', 0x7292}, // ### ..# .#. .#. .#.
    {'8', 0x7BEF}, // ### #.# ### #.# ###
    {'9', 0x7BCE}, // ### #.# ### ..# ##.
    {' ', 0x0000}, // ... ... ... ... ...
    {'_', 0x0007}, // ... ... ... ... ###
    {'/', 0x12A4}, // ..# ..# .#. #.. #..
    {'-', 0x01C0}, // ... ... ### ... ...
    {'\'', 0x2400}, // .#. .#. ... ... ...
    {'.', 0x0002}, // ... ... ... ... .#.
    {',', 0x0014}, // ... ... ... .#. #..
    {':', 0x0410}, // ... .#. ... .#. ...
    {'(', 0x1491}, // ..# .#. .#. .#. ..#
    {')', 0x4494}, // #.. .#. .#. .#. #..
    {'+', 0x05D0}, // ... .#. ### .#. ...
    {'*', 0x0AA8}, // ... #.# .#. #.# ...
    {'=', 0x0E38}, // ... ### ... ### ...
    {'?', 0x6282}, // ##. ..# .#. ... .#.
    {'#', 0x5F7D}, // #.# ### #.# ### #.#
    {'!', 0x2482}, // .#. .#. .#. ... .#.
    {'[', 0x6926}, // ##. #.. #.. #.. ##.
    {']', 0x324B}, // .## ..# ..# ..# .##
    {';', 0x0414}, // ... .#. ... .#. #..
    {'<', 0x1511}, // ..# .#. #.. .#. ..#
    {'>', 0x4454}, // #.. .#. ..# .#. #..
    {'\\', 0x4889}, // #.. #.. .#. ..# ..#
    {'"', 0x5A00}, // #.# #.# ... ... ...
};
// clang-format on

constexpr std::uint16_t UnknownGlyph = 0x5555; // #.# .#. #.# .#. #.#

std::uint16_t glyphBits(char c)
{
    // The cast matters where char is signed: std::toupper is undefined for negative values other
    // than EOF, which bytes above 127 would give.
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph &glyph : Glyphs) {
        if (glyph.c == upper)
            return glyph.bits;
    }
    return UnknownGlyph;
}

} // namespace

int textWidth(const std::string &text, int size)
{
    // The last character has no space after it, hence the - 1: three characters at size 2 take (3
    // * 4 - 1) * 2 = 22 pixels. Empty text is handled apart, as the formula would give -size.
    return text.empty() ? 0 : (int(text.size()) * GlyphAdvance - 1) * size;
}

void drawText(RgbImage &image, int x, int y, const std::string &text, int size, std::uint32_t color)
{
    // Goes byte by byte, as textWidth counts, so a character of several bytes in UTF-8 takes
    // several cells.
    for (const char c : text) {
        const std::uint16_t bits = glyphBits(c);
        for (int row = 0; row < GlyphHeight; ++row) {
            for (int col = 0; col < GlyphWidth; ++col) {
                // Bit 14 is the top left pixel and bit 0 the bottom right one; row 1, column 0 is
                // bit 11.
                if (bits & (1u << (14 - (row * GlyphWidth + col))))
                    image.fillRect(x + col * size, y + row * size, size, size, color);
            }
        }
        // Advances for a space too, whose bits are all zero and paint nothing.
        x += GlyphAdvance * size;
    }
}

} // namespace image
