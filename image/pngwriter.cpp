/*
 * Holds a picture as packed RGB bytes and turns it into a complete PNG file in memory. fillRect
 * clips a rectangle to the picture and hands its pixels to set, and get reads a pixel back.
 * encodePng lays the rows out as scan lines, compresses them with zlib in one call and wraps the
 * results with putChunk.
 */
#include "image/pngwriter.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <zlib.h>

namespace image {

RgbImage::RgbImage(int w, int h, std::uint32_t fill)
    : width(w)
    , height(h)
    , rgb(std::size_t(w) * std::size_t(h) * 3)
{
    fillRect(0, 0, w, h, fill);
}

void RgbImage::set(int x, int y, std::uint32_t color)
{
    // Points outside are dropped; otherwise the index would land in another row or beyond the
    // buffer.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    auto *p = rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    p[0] = std::uint8_t(color >> 16);
    p[1] = std::uint8_t(color >> 8);
    p[2] = std::uint8_t(color);
}

std::uint32_t RgbImage::get(int x, int y) const
{
    // Unlike set, this checks nothing: (x, y) must lie inside the picture.
    const auto *p = rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

void RgbImage::fillRect(int x, int y, int w, int h, std::uint32_t color)
{
    // With width 100, x = -5 and w = 20 paint columns 0 to 14. A rectangle wholly outside leaves
    // x1 at or below x0, so the loops do nothing.
    const int x0 = std::max(x, 0), x1 = std::min(x + w, width);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, height);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col)
            set(col, row, color);
    }
}

namespace {

void putUint32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value >> 24));
    out.push_back(std::uint8_t(value >> 16));
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void putChunk(std::vector<std::uint8_t> &out, const char type[4], const std::uint8_t *data,
              std::size_t size)
{
    // The length counts the data alone, without the type or the CRC.
    putUint32(out, std::uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    // The CRC covers the type and the data.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, uInt(out.size() - start));
    putUint32(out, std::uint32_t(crc));
}

} // namespace

std::vector<std::uint8_t> encodePng(const RgbImage &image)
{
    const std::size_t rowBytes = std::size_t(image.width) * 3;
    // Every scan line starts with its filter type; 0 (none) keeps the encoder simple, and the
    // flat tints of a preview deflate well without filtering.
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto *row = image.rgb.data() + rowBytes * std::size_t(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // compressBound gives the worst case, so the buffer is large enough; compress2 replaces
    // packedSize with the bytes really used, and the resize below cuts off the rest.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("cannot compress the picture");
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putUint32(header, std::uint32_t(image.width));
    putUint32(header, std::uint32_t(image.height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0}); // 8 bits, truecolour, deflate, filter, no interlace
    putChunk(png, "IHDR", header.data(), header.size());
    putChunk(png, "IDAT", packed.data(), packed.size());
    putChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace image
