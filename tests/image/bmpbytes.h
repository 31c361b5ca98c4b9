#pragma once

// Small BMP files assembled field by field, for tests that need a header the writer would never
// produce.
#include "image/bitmap.h"
#include "platform/errors.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes &b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

inline void put32(Bytes &b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

inline void append(Bytes &b, std::initializer_list<std::uint8_t> bytes)
{
    b.insert(b.end(), bytes);
}

inline void append32(Bytes &b, std::uint32_t v)
{
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
}

// Offsets of the fields in a file with a 14-byte file header and a 40-byte (or longer) header.
enum Field : std::size_t {
    BfSize = 2,
    BfOffBits = 10,
    BiSize = 14,
    BiWidth = 18,
    BiHeight = 22,
    BiPlanes = 26,
    BiBitCount = 28,
    BiCompression = 30,
    BiSizeImage = 34,
    BiXPels = 38,
    BiYPels = 42,
    BiClrUsed = 46,
    BiClrImportant = 50,
};

// A file with a 40-byte header followed by `extra` (bit masks, colour table) and `pixels`;
// bfOffBits points just after `extra`.
inline Bytes bmpFile(int width, int height, int bpp, std::uint32_t compression, const Bytes &extra,
                     const Bytes &pixels, std::uint32_t clrUsed = 0)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, BfOffBits, std::uint32_t(54 + extra.size()));
    put32(b, BiSize, 40);
    put32(b, BiWidth, std::uint32_t(width));
    put32(b, BiHeight, std::uint32_t(height));
    put16(b, BiPlanes, 1);
    put16(b, BiBitCount, std::uint32_t(bpp));
    put32(b, BiCompression, compression);
    put32(b, BiSizeImage, std::uint32_t(pixels.size()));
    put32(b, BiClrUsed, clrUsed);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    put32(b, BfSize, std::uint32_t(b.size()));
    return b;
}

// A colour table of `colors` given as 0x00BBGGRR, stored blue, green, red, 0.
inline Bytes table(std::initializer_list<std::uint32_t> colors)
{
    Bytes t;
    for (std::uint32_t c : colors)
        append(t, {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), 0});
    return t;
}

enum class Outcome { Reads, NotValid, ReadError };

inline Outcome decode(const Bytes &file, image::TBitmap *out = nullptr)
{
    image::TBitmap b;
    try {
        b.LoadFromMemory(file.data(), file.size());
    } catch (const platform::InvalidGraphic &) {
        return Outcome::NotValid;
    } catch (const platform::ReadError &) {
        return Outcome::ReadError;
    }
    if (out)
        *out = b;
    return Outcome::Reads;
}

inline const char *name(Outcome o)
{
    return o == Outcome::Reads ? "reads" : o == Outcome::NotValid ? "not valid" : "read error";
}

} // namespace bmptest
