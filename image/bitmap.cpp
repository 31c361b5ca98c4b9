#include "image/bitmap.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace image {

namespace {

bool knownFormat(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

std::size_t rowBytesOf(int width, int bpp)
{
    // Packed formats round up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes, 5
    // pixels at 4 bits give 3. Deeper formats take three bytes a pixel, so 10 pixels at 16 bits
    // give 30.
    const auto w = static_cast<std::size_t>(width);
    return bpp >= 1 && bpp <= 8 ? (w * static_cast<std::size_t>(bpp) + 7) / 8 : w * 3;
}

} // namespace

TBitmap::TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable)
    : TBitmap(width, height, bitsPerPixel, std::move(colorTable), true)
{ }

TBitmap::TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable,
                 NoInit)
    : TBitmap(width, height, bitsPerPixel, std::move(colorTable), false)
{ }

TBitmap::TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable,
                 bool zeroed)
    : m_width(width)
    , m_height(height)
    , m_bpp(bitsPerPixel)
    , m_colorTable(std::move(colorTable))
{
    // This must precede the size arithmetic below, where a negative side would convert to a huge
    // unsigned value.
    if (!knownFormat(bitsPerPixel) || width < 0 || height < 0)
        throw platform::InvalidGraphic();
    m_rowBytes = rowBytesOf(width, bitsPerPixel);
    m_stride = static_cast<std::ptrdiff_t>(m_rowBytes);
    // A zeroed block comes from calloc, so that a large picture costs memory only where it is
    // written; the reader's is left as it is, since the reader writes every byte.
    m_pixels = PixelBuffer(m_rowBytes * static_cast<std::size_t>(height), zeroed);
    m_first = m_pixels.data();
}

// Nothing is checked here, so the caller must pass a valid format and rows that lie inside the
// buffer. For three bottom-up rows of stride 8 starting at byte 54, `first` is 70 and `stride` is
// -8.
TBitmap::TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable,
                 PixelBuffer bytes, std::size_t first, std::ptrdiff_t stride)
    : m_width(width)
    , m_height(height)
    , m_bpp(bitsPerPixel)
    , m_rowBytes(rowBytesOf(width, bitsPerPixel))
    , m_colorTable(std::move(colorTable))
    , m_pixels(std::move(bytes))
    , m_first(m_pixels.data() + first)
    , m_stride(stride)
{ }

TBitmap::TBitmap(const TBitmap &other)
    : m_width(other.m_width)
    , m_height(other.m_height)
    , m_bpp(other.m_bpp)
    , m_rowBytes(other.m_rowBytes)
    , m_colorTable(other.m_colorTable)
    , m_pixels(m_rowBytes * static_cast<std::size_t>(std::max(other.m_height, 0)), false)
    , m_first(m_pixels.data())
    , m_stride(static_cast<std::ptrdiff_t>(m_rowBytes))
{
    // Without row bytes the pixel pointers may be null, which memcpy must not be given even for a
    // length of zero.
    if (m_rowBytes == 0)
        return;
    for (int y = 0; y < m_height; ++y)
        std::memcpy(ScanLine(y), other.ScanLine(y), m_rowBytes);
}

TBitmap &TBitmap::operator=(const TBitmap &other)
{
    // The copy is finished before anything is moved in, so a failed allocation leaves this bitmap
    // unchanged.
    if (this != &other)
        *this = TBitmap(other);
    return *this;
}

bool operator==(const TBitmap &a, const TBitmap &b)
{
    if (a.m_width != b.m_width || a.m_height != b.m_height || a.m_bpp != b.m_bpp
        || a.m_rowBytes != b.m_rowBytes || a.m_colorTable != b.m_colorTable)
        return false;
    if (a.m_rowBytes == 0)
        return true;
    for (int y = 0; y < a.m_height; ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.m_rowBytes) != 0)
            return false;
    return true;
}

TBitmap::PixelBuffer::PixelBuffer(std::size_t size, bool zeroed)
    : m_size(size)
{
    // malloc(0) may return null, which the check below would take for exhaustion.
    if (size == 0)
        return;
    m_block.reset(static_cast<std::uint8_t *>(zeroed ? std::calloc(size, 1) : std::malloc(size)));
    if (!m_block)
        throw std::bad_alloc();
}

void TBitmap::PixelBuffer::resize(std::size_t size)
{
    if (!m_block && !m_vector.empty()) {
        m_vector.resize(size);
        m_size = size;
        return;
    }
    if (!m_block) {
        *this = PixelBuffer(size, false);
        return;
    }
    // realloc to zero bytes is avoided because its result cannot be told apart from a failure.
    if (size == 0) {
        *this = PixelBuffer();
        return;
    }
    void *grown = std::realloc(m_block.get(), size);
    // On failure the old block is still owned and intact. On success realloc has already disposed
    // of it, so the pointer is released, not freed a second time.
    if (!grown)
        throw std::bad_alloc();
    (void)m_block.release();
    m_block.reset(static_cast<std::uint8_t *>(grown));
    m_size = size;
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
        // Masking off the table entry's top byte keeps a colour from ever equalling InvalidColor.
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
        // Only one half of the byte changes: storing 0xA at x = 2 turns 0x5C into 0xAC.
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

} // namespace image
