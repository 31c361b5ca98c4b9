#pragma once

// Small PNG files assembled chunk by chunk, of every colour type and bit depth, interlaced or
// not, independently of the library the reader uses, and for damaged ones, byte by byte.
#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace pngtest {

using Bytes = std::vector<std::uint8_t>;

enum ColorType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

inline int channelsOf(int colorType)
{
    switch (colorType) {
    case Rgb:
        return 3;
    case GreyAlpha:
        return 2;
    case Rgba:
        return 4;
    default:
        return 1;
    }
}

// A picture as PNG stores it: `channels` samples a pixel, each below 2^depth, row after row.
struct Picture
{
    int width = 0;
    int height = 0;
    int colorType = Rgb;
    int depth = 8;
    bool interlaced = false;
    std::vector<std::uint16_t> samples;
    std::vector<std::uint32_t> palette; // 0xRRGGBB, for Palette pictures
    Bytes transparency; // the tRNS chunk's data, when there is one

    std::uint16_t sample(int x, int y, int c) const
    {
        return samples[(std::size_t(y) * std::size_t(width) + std::size_t(x))
                           * std::size_t(channelsOf(colorType))
                       + std::size_t(c)];
    }
};

inline void put32(Bytes &out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

inline Bytes signature()
{
    return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
}

// One chunk: length, type, data and the CRC of type and data.
inline Bytes chunk(const std::string &type, const Bytes &data)
{
    Bytes out;
    put32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + start, uInt(out.size() - start));
    put32(out, std::uint32_t(crc));
    return out;
}

inline Bytes header(std::uint32_t width, std::uint32_t height, int depth, int colorType,
                    int interlace = 0)
{
    Bytes data;
    put32(data, width);
    put32(data, height);
    data.push_back(std::uint8_t(depth));
    data.push_back(std::uint8_t(colorType));
    data.push_back(0); // deflate
    data.push_back(0); // adaptive filtering
    data.push_back(std::uint8_t(interlace));
    return data;
}

inline Bytes deflated(const Bytes &raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// The scan lines of the picture (of each Adam7 pass in turn when interlaced), each behind its
// filter type 0, samples packed from the most significant bit, 16-bit ones big-endian.
inline Bytes scanLines(const Picture &p)
{
    struct Pass
    {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = p.interlaced
        ? std::vector<Pass> {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass> {{0, 0, 1, 1}};
    const int channels = channelsOf(p.colorType);
    Bytes raw;
    for (const Pass &pass : passes) {
        if (pass.x0 >= p.width)
            continue; // a pass with no columns has no rows either
        for (int y = pass.y0; y < p.height; y += pass.dy) {
            raw.push_back(0);
            unsigned bits = 0, filled = 0;
            for (int x = pass.x0; x < p.width; x += pass.dx) {
                for (int c = 0; c < channels; ++c) {
                    const std::uint16_t s = p.sample(x, y, c);
                    if (p.depth == 16) {
                        raw.push_back(std::uint8_t(s >> 8));
                        raw.push_back(std::uint8_t(s));
                    } else if (p.depth == 8) {
                        raw.push_back(std::uint8_t(s));
                    } else {
                        bits = (bits << p.depth) | s;
                        filled += unsigned(p.depth);
                        if (filled == 8) {
                            raw.push_back(std::uint8_t(bits));
                            bits = filled = 0;
                        }
                    }
                }
            }
            if (filled > 0)
                raw.push_back(std::uint8_t(bits << (8 - filled)));
        }
    }
    return raw;
}

inline Bytes paletteData(const Picture &p)
{
    Bytes data;
    for (const std::uint32_t c : p.palette) {
        data.push_back(std::uint8_t(c >> 16));
        data.push_back(std::uint8_t(c >> 8));
        data.push_back(std::uint8_t(c));
    }
    return data;
}

// The whole file; `idatParts` splits the compressed data over that many IDAT chunks.
inline Bytes encode(const Picture &p, int idatParts = 1)
{
    Bytes out = signature();
    const auto add
        = [&out](const Bytes &bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    add(chunk("IHDR",
              header(std::uint32_t(p.width), std::uint32_t(p.height), p.depth, p.colorType,
                     p.interlaced ? 1 : 0)));
    if (!p.palette.empty())
        add(chunk("PLTE", paletteData(p)));
    if (!p.transparency.empty())
        add(chunk("tRNS", p.transparency));
    const Bytes data = deflated(scanLines(p));
    const std::size_t part = (data.size() + std::size_t(idatParts) - 1) / std::size_t(idatParts);
    for (std::size_t at = 0; at < data.size(); at += part)
        add(chunk("IDAT",
                  Bytes(data.begin() + std::ptrdiff_t(at),
                        data.begin() + std::ptrdiff_t(std::min(data.size(), at + part)))));
    add(chunk("IEND", {}));
    return out;
}

// A sample of `depth` bits as the 8-bit value a reader gives: widened by PNG's rule for fewer
// bits, the top byte of 16.
inline std::uint8_t widened(std::uint16_t sample, int depth)
{
    if (depth == 16)
        return std::uint8_t(sample >> 8);
    if (depth == 8)
        return std::uint8_t(sample);
    return std::uint8_t(sample * 255 / ((1u << depth) - 1));
}

} // namespace pngtest
