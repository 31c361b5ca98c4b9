// The floor of `tvk build`: what any program has to do to turn a picture and a key map into a
// toolbar file, and nothing more. It reads an uncompressed 24-bit BMP and a 38,400-byte map,
// converts the picture's first 120 rows to RGB565 (the top 5 bits of red, 6 of green, 5 of blue;
// columns beyond the picture 0xFFFF), and writes the height, the pixels and the map's rows as
// tvk does, with the same durability. Plain C++, none of the project's code.
// Usage: tvk_build_floor PICTURE.bmp KEYS.map OUT.tvk
#include "durable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 320;
constexpr int Rows = 120;

std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
        | std::uint32_t(p[3]) << 24;
}

[[noreturn]] void refuse(const char *what)
{
    std::fprintf(stderr, "tvk_build_floor: %s\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        refuse("usage: tvk_build_floor PICTURE.bmp KEYS.map OUT.tvk");
    const floors::Bytes bmp = floors::readFile(argv[1]);
    const floors::Bytes map = floors::readFile(argv[2]);
    if (bmp.size < 54 || bmp.data()[0] != 'B' || bmp.data()[1] != 'M')
        refuse("not a BMP");
    if (map.size != std::size_t(Width) * Rows)
        refuse("not a key map");
    const std::uint32_t offset = le32(&bmp.data()[10]);
    const auto width = static_cast<std::int32_t>(le32(&bmp.data()[18]));
    const auto height = static_cast<std::int32_t>(le32(&bmp.data()[22]));
    if (bmp.data()[28] != 24 || le32(&bmp.data()[30]) != 0 || width <= 0 || height == 0)
        refuse("not an uncompressed 24-bit BMP");
    const bool bottomUp = height > 0;
    const int pictureRows = bottomUp ? height : -height;
    const int rows = pictureRows < Rows ? pictureRows : Rows;
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    if (offset + stride * std::size_t(pictureRows) > bmp.size)
        refuse("the BMP ends early");

    std::vector<unsigned char> out(4 + std::size_t(rows) * Width * 3);
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = static_cast<unsigned char>(std::uint32_t(rows) >> (8 * i));
    unsigned char *pixels = out.data() + 4;
    const int columns = width < Width ? width : Width;
    for (int y = 0; y < rows; ++y) {
        const unsigned char *src
            = bmp.data() + offset + stride * std::size_t(bottomUp ? pictureRows - 1 - y : y);
        unsigned char *dst = pixels + std::size_t(y) * Width * 2;
        for (int x = 0; x < columns; ++x, src += 3, dst += 2) {
            const unsigned value = (unsigned(src[2]) >> 3) << 11 | (unsigned(src[1]) >> 2) << 5
                | unsigned(src[0]) >> 3;
            dst[0] = static_cast<unsigned char>(value);
            dst[1] = static_cast<unsigned char>(value >> 8);
        }
        for (int x = columns; x < Width; ++x, dst += 2)
            dst[0] = dst[1] = 0xFF;
    }
    std::copy_n(map.data(), std::size_t(rows) * Width, pixels + std::size_t(rows) * Width * 2);
    floors::writeFileDurably(argv[3], out.data(), out.size());
    return 0;
}
