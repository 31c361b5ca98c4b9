#include "bitmap.h"

#include "errors.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

namespace {

bool knownFormat(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

} // namespace

TBitmap::TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable)
    : TBitmap(width, height, bitsPerPixel, std::move(colorTable), NoInit {})
{
    m_pixels = PixelBuffer(m_pixels.size(), true);
}

TBitmap::TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable,
                 NoInit)
    : m_width(width)
    , m_height(height)
    , m_bpp(bitsPerPixel)
    , m_colorTable(std::move(colorTable))
{
    if (!knownFormat(bitsPerPixel) || width < 0 || height < 0)
        throw InvalidGraphic();
    if (Indexed())
        m_rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(m_bpp) + 7) / 8;
    else
        m_rowBytes = static_cast<std::size_t>(width) * 3;
    m_pixels = PixelBuffer(m_rowBytes * static_cast<std::size_t>(height), false);
}

TBitmap::PixelBuffer::PixelBuffer(std::size_t size, bool zeroed)
    : m_size(size)
{
    if (size == 0)
        return;
    m_data.reset(static_cast<std::uint8_t *>(zeroed ? std::calloc(size, 1) : std::malloc(size)));
    if (!m_data)
        throw std::bad_alloc();
}

TBitmap::PixelBuffer::PixelBuffer(const PixelBuffer &other)
    : PixelBuffer(other.m_size, false)
{
    if (m_size)
        std::memcpy(m_data.get(), other.m_data.get(), m_size);
}

TBitmap::PixelBuffer &TBitmap::PixelBuffer::operator=(const PixelBuffer &other)
{
    if (this != &other)
        *this = PixelBuffer(other);
    return *this;
}

bool TBitmap::PixelBuffer::operator==(const PixelBuffer &other) const
{
    return m_size == other.m_size
        && (m_size == 0 || std::memcmp(m_data.get(), other.m_data.get(), m_size) == 0);
}

void TBitmap::PixelBuffer::Free::operator()(std::uint8_t *p) const noexcept
{
    std::free(p);
}

unsigned TBitmap::PixelIndex(int x, int y) const
{
    const std::uint8_t *row = ScanLine(y);
    switch (m_bpp) {
    case 1:
        // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
    default:
        return row[x];
    }
}

std::uint32_t TBitmap::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return InvalidColor;
    if (Indexed()) {
        const unsigned index = PixelIndex(x, y);
        // Clearing the top byte keeps a table colour from ever equalling InvalidColor.
        return index < m_colorTable.size() ? (m_colorTable[index] & 0xFFFFFFu) : 0u;
    }
    const std::uint8_t *p = ScanLine(y) + static_cast<std::size_t>(x) * 3;
    return std::uint32_t(p[2]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[0]) << 16);
}

void TBitmap::SetPixel(int x, int y, std::uint32_t value)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    std::uint8_t *row = ScanLine(y);
    switch (m_bpp) {
    case 1: {
        const std::uint8_t bit = std::uint8_t(0x80u >> (x & 7));
        row[x >> 3] = (value & 1u) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        const int shift = (x & 1) ? 0 : 4;
        // Clears only this pixel's half of the byte, so its neighbour survives. An index above 15
        // loses its high bits.
        row[x >> 1] = std::uint8_t((row[x >> 1] & ~(0xF << shift)) | ((value & 0xFu) << shift));
        break;
    }
    case 8:
        row[x] = std::uint8_t(value);
        break;
    default: {
        std::uint8_t *p = row + static_cast<std::size_t>(x) * 3;
        p[0] = std::uint8_t(value >> 16);
        p[1] = std::uint8_t(value >> 8);
        p[2] = std::uint8_t(value);
    }
    }
}

} // namespace platform
