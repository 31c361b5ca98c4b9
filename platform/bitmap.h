#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A device-independent bitmap: what the editor's picture, the arrow buttons' artwork and the
// one-bit shape masks are. Value type: copying a TBitmap copies its pixels.
//
// Layout in memory, always top-down (scan line 0 is the top row, whatever order a file stored):
// - 1, 4 and 8 bits per pixel: colour-table indices packed as stored in a BMP, the most
//   significant bits leftmost; a row takes ceil(width * bpp / 8) bytes, no padding. Bits after
//   the last pixel of a row are kept as they were stored.
// - 16, 24 and 32 bits per pixel: every pixel widened to three bytes blue, green, red (alpha is
//   dropped); BitsPerPixel() still reports the format the picture was stored in.
// Colours are 0x00BBGGRR: red in bits 0-7, green in 8-15, blue in 16-23.
class TBitmap
{
public:
    static constexpr std::uint32_t InvalidColor = 0xFFFFFFFF;

    TBitmap() = default;
    TBitmap(const TBitmap &) = default;
    TBitmap &operator=(const TBitmap &) = default;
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

    // Bytes of one scan line in memory (see the layout above).
    std::size_t RowBytes() const { return m_rowBytes; }
    const std::uint8_t *ScanLine(int y) const { return m_pixels.data() + rowOffset(y); }
    std::uint8_t *ScanLine(int y) { return m_pixels.data() + rowOffset(y); }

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
    void LoadFromMemory(const std::uint8_t *data, std::size_t size);

    // Writes a BMP file (see bmpwriter.h): indexed formats with their colour table, the others
    // as 24 bits per pixel.
    void SaveToFile(const std::string &path) const;
    std::vector<std::uint8_t> SaveToMemory() const;

    friend bool operator==(const TBitmap &, const TBitmap &) = default;

private:
    friend struct BmpDecoderAccess;

    // The pixel bytes. A zeroed buffer comes from calloc, so that a large picture costs memory
    // only where it is written; an uninitialised one is for the reader, which overwrites every
    // byte of an uncompressed picture and would otherwise write each byte twice.
    class PixelBuffer
    {
    public:
        PixelBuffer() = default;
        PixelBuffer(std::size_t size, bool zeroed);
        PixelBuffer(const PixelBuffer &other);
        PixelBuffer(PixelBuffer &&other) noexcept
            : m_data(std::move(other.m_data))
            , m_size(std::exchange(other.m_size, 0))
        { }
        PixelBuffer &operator=(const PixelBuffer &other);
        PixelBuffer &operator=(PixelBuffer &&other) noexcept
        {
            m_data = std::move(other.m_data);
            m_size = std::exchange(other.m_size, 0);
            return *this;
        }

        std::uint8_t *data() const { return m_data.get(); }
        std::size_t size() const { return m_size; }
        bool operator==(const PixelBuffer &other) const;

    private:
        struct Free
        {
            void operator()(std::uint8_t *p) const noexcept;
        };
        std::unique_ptr<std::uint8_t[], Free> m_data;
        std::size_t m_size = 0;
    };

    struct NoInit
    { };
    // The reader's constructor: the same layout, the pixel bytes left for the caller to write.
    TBitmap(int width, int height, int bitsPerPixel, std::vector<std::uint32_t> colorTable, NoInit);

    std::size_t rowOffset(int y) const { return static_cast<std::size_t>(y) * m_rowBytes; }

    int m_width = 0;
    int m_height = 0;
    int m_bpp = 0;
    std::size_t m_rowBytes = 0;
    std::vector<std::uint32_t> m_colorTable;
    PixelBuffer m_pixels;
};

} // namespace platform
