#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace image {

// A device-independent bitmap: what the editor's picture, the arrow buttons' artwork and the
// one-bit shape masks are. Value type: copying a TBitmap copies its pixels.
//
// Scan lines: scan line 0 is the top row, whatever order a file stored its rows in. The rows need
// not follow each other in memory: a picture read from a file keeps its rows where the file put
// them, in the buffer the file was read into, so RowStride() (the distance from one scan line to
// the next) can be larger than RowBytes() and is negative for a file stored bottom-up. Always go
// from row to row through ScanLine().
// - 1, 4 and 8 bits per pixel: colour-table indices packed as stored in a BMP, the most
//   significant bits leftmost; a row's pixels take ceil(width * bpp / 8) bytes. Bits after the
//   last pixel of a row are kept as they were stored.
// - 16, 24 and 32 bits per pixel: every pixel as three bytes blue, green, red (alpha is dropped);
//   BitsPerPixel() still reports the format the picture was stored in.
// Colours are 0x00BBGGRR: red in bits 0-7, green in 8-15, blue in 16-23.
class TBitmap
{
public:
    static constexpr std::uint32_t InvalidColor = 0xFFFFFFFF;

    TBitmap() = default;
    // A copy holds its rows one after the other, whatever layout the original had.
    TBitmap(const TBitmap &other);
    TBitmap &operator=(const TBitmap &other);
    // A bitmap moved from is left empty.
    TBitmap(TBitmap &&other) noexcept { *this = std::move(other); }
    TBitmap &operator=(TBitmap &&other) noexcept
    {
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
        m_bpp = std::exchange(other.m_bpp, 0);
        m_rowBytes = std::exchange(other.m_rowBytes, 0);
        m_colorTable = std::exchange(other.m_colorTable, {});
        m_pixels = std::move(other.m_pixels);
        m_first = std::exchange(other.m_first, nullptr);
        m_stride = std::exchange(other.m_stride, 0);
        return *this;
    }
    // A bitmap of the given format with every pixel byte zero. `colorTable` is used by the
    // indexed formats (1, 4, 8 bits per pixel). Throws InvalidGraphic for an unknown format or
    // a negative size.
    TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable = {});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width <= 0; }
    // The stored pixel format: 1, 4, 8, 16, 24 or 32; 0 for a bitmap never given one.
    int BitsPerPixel() const { return m_bpp; }
    bool Indexed() const { return m_bpp >= 1 && m_bpp <= 8; }
    const std::vector<std::uint32_t> &ColorTable() const { return m_colorTable; }
    void SetColorTable(std::vector<std::uint32_t> table) { m_colorTable = std::move(table); }

    // Bytes of one scan line's pixels (see the layout above).
    std::size_t RowBytes() const { return m_rowBytes; }
    // Bytes from the start of one scan line to the start of the next one down; negative when
    // the rows lie bottom-up in memory.
    std::ptrdiff_t RowStride() const { return m_stride; }
    const std::uint8_t *ScanLine(int y) const { return m_first + rowOffset(y); }
    std::uint8_t *ScanLine(int y) { return m_first + rowOffset(y); }

    // The colour of pixel (x, y) as 0x00BBGGRR, through the colour table for indexed formats
    // (an index beyond the table reads as black); InvalidColor outside the bitmap.
    std::uint32_t Pixel(int x, int y) const;
    // For indexed formats: the index stored for pixel (x, y). Precondition: inside the bitmap.
    unsigned PixelIndex(int x, int y) const;
    // Sets pixel (x, y): an index for indexed formats, a 0x00BBGGRR colour otherwise. Outside
    // the bitmap nothing happens.
    void SetPixel(int x, int y, std::uint32_t value);

    // Reads a BMP file (see bmpreader.h). On failure throws FileOpenError, InvalidGraphic or
    // ReadError and leaves this bitmap as it was.
    void LoadFromFile(const std::string &path);
    // Decodes a BMP file held in memory; the bytes stay the caller's and are copied from.
    void LoadFromMemory(const std::uint8_t *data, std::size_t size);
    // The same, taking over the bytes: an uncompressed 1-, 4-, 8-, 24- or 32-bit picture keeps
    // its rows where they lie in `data`, with no copy. `data` is left empty when the load succeeds
    // and untouched when it fails.
    void LoadFromMemory(std::vector<std::uint8_t> &&data);

    // Writes a BMP file (see bmpwriter.h): indexed formats with their colour table, the others
    // as 24 bits per pixel.
    void SaveToFile(const std::string &path) const;
    std::vector<std::uint8_t> SaveToMemory() const;

    // The same size, format, colour table and row bytes (the bits after a row's last pixel
    // included); where the rows lie in memory does not matter.
    friend bool operator==(const TBitmap &a, const TBitmap &b);

    // Where a bitmap keeps its bytes: a block of its own, or a byte vector it took over. Only
    // moved, never copied; the bytes never move while it holds them.
    class PixelBuffer
    {
    public:
        PixelBuffer() = default;
        // A block of `size` bytes, zeroed or left as the allocator gave it. Throws
        // std::bad_alloc when the allocator refuses it.
        PixelBuffer(std::size_t size, bool zeroed);
        explicit PixelBuffer(std::vector<std::uint8_t> &&bytes) noexcept
            : m_vector(std::move(bytes))
            , m_size(m_vector.size())
        { }
        PixelBuffer(PixelBuffer &&other) noexcept
            : m_block(std::move(other.m_block))
            , m_vector(std::move(other.m_vector))
            , m_size(std::exchange(other.m_size, 0))
        { }
        PixelBuffer &operator=(PixelBuffer &&other) noexcept
        {
            m_block = std::move(other.m_block);
            m_vector = std::move(other.m_vector);
            m_size = std::exchange(other.m_size, 0);
            return *this;
        }

        std::uint8_t *data() const
        {
            return m_block ? m_block.get() : const_cast<std::uint8_t *>(m_vector.data());
        }
        std::size_t size() const { return m_size; }
        // Grows or shrinks the bytes, keeping the first ones; throws std::bad_alloc and keeps
        // them as they were when the allocator refuses. The bytes may move: only for a buffer
        // that no bitmap holds yet.
        void resize(std::size_t size);

    private:
        struct Free
        {
            void operator()(std::uint8_t *p) const noexcept;
        };
        std::unique_ptr<std::uint8_t[], Free> m_block;
        std::vector<std::uint8_t> m_vector;
        std::size_t m_size = 0;
    };

private:
    friend struct BmpDecoderAccess;

    struct NoInit
    { };
    // The reader's constructor: rows one after the other, the pixel bytes left for the caller
    // to write.
    TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable, NoInit);
    TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable,
            bool zeroed);
    // The reader's constructor for rows that stay where they lie in `bytes`: scan line 0 starts
    // at `first`, the next one `stride` bytes further.
    TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable,
            PixelBuffer bytes, std::size_t first, std::ptrdiff_t stride);

    std::ptrdiff_t rowOffset(int y) const { return static_cast<std::ptrdiff_t>(y) * m_stride; }

    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    std::size_t m_rowBytes = 0;
    std::vector<std::uint32_t> m_colorTable;
    PixelBuffer m_pixels;
    std::uint8_t *m_first = nullptr;
    std::ptrdiff_t m_stride = 0;
};

} // namespace image
