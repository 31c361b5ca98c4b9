#include "toolbarfile.h"

#include "platform/filestream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace keymap {

void convertToolbarPixels(ToolbarPixelBuffer &pixels, int rows, const PixelQuery &pixel)
{
    rows = toolbarRows(rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < MapWidth; ++x)
            pixels[static_cast<std::size_t>(cellIndex(x, y))] = toRgb565(pixel(x, y));
    }
}

namespace {

// One scan line of an indexed bitmap, `Bpp` bits a pixel packed with the most significant bits
// leftmost, through `colors`.
template<int Bpp>
void convertIndexedRow(std::uint16_t *out, const std::uint8_t *row, int columns,
                       const std::uint16_t *colors)
{
    constexpr int PerByte = 8 / Bpp;
    constexpr unsigned Mask = (1u << Bpp) - 1;
    for (int x = 0; x < columns; ++x) {
        const int shift = (PerByte - 1 - x % PerByte) * Bpp;
        out[x] = colors[(row[x / PerByte] >> shift) & Mask];
    }
}

// One scan line of three bytes a pixel, blue, green, red: red's top five bits go to bits 11-15,
// green's top six to 5-10, blue's top five to 0-4. Two pixels at a time from the eight bytes
// starting at the first (read as one number on a little-endian machine), each in a half of a
// 64-bit word, so that one set of shifts and masks converts both; the last pixels one by one.
void convertBgrRow(std::uint16_t *out, const std::uint8_t *row, int columns)
{
    const auto eightAt = [row](int at) {
        std::uint64_t value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, row + at, sizeof value);
        } else {
            for (int i = 7; i >= 0; --i)
                value = value << 8 | row[at + i];
        }
        return value;
    };
    constexpr std::uint64_t Red = 0x0000F8000000F800, Green = 0x000007E0000007E0,
                            Blue = 0x0000001F0000001F;
    int x = 0;
    // The eight bytes reach into pixel x + 2.
    for (; x + 2 < columns; x += 2) {
        const std::uint64_t eight = eightAt(3 * x);
        const std::uint64_t pair = (eight & 0xFFFFFF) | (eight >> 24 & 0xFFFFFF) << 32;
        const std::uint64_t both = (pair >> 8 & Red) | (pair >> 5 & Green) | (pair >> 3 & Blue);
        out[x] = std::uint16_t(both);
        out[x + 1] = std::uint16_t(both >> 32);
    }
    for (; x < columns; ++x) {
        const std::uint8_t *bgr = row + 3 * x;
        const std::uint64_t pixel
            = bgr[0] | std::uint64_t(bgr[1]) << 8 | std::uint64_t(bgr[2]) << 16;
        out[x] = std::uint16_t((pixel >> 8 & Red) | (pixel >> 5 & Green) | (pixel >> 3 & Blue));
    }
}

// The toolbar's rows of a bitmap, one at a time, as toRgb565(picture.Pixel(x, y)) gives them.
class RowConverter
{
public:
    RowConverter(const image::TBitmap &picture, int rows)
        : m_picture(picture)
        , m_columns(std::clamp(picture.Width(), 0, MapWidth))
        , m_rows(std::clamp(picture.Height(), 0, rows))
    {
        // An indexed picture's colours, each converted once; an index beyond the table is
        // black.
        if (picture.Indexed()) {
            const auto &table = picture.ColorTable();
            for (std::size_t i = 0; i < m_colors.size() && i < table.size(); ++i)
                m_colors[i] = toRgb565(table[i] & 0xFFFFFFu);
        }
    }

    // Row y's 320 values into `out`.
    void convert(int y, std::uint16_t *out) const
    {
        const int converted = y < m_rows ? m_columns : 0;
        if (converted > 0) {
            const std::uint8_t *row = m_picture.ScanLine(y);
            switch (m_picture.BitsPerPixel()) {
            case 1:
                convertIndexedRow<1>(out, row, converted, m_colors.data());
                break;
            case 4:
                convertIndexedRow<4>(out, row, converted, m_colors.data());
                break;
            case 8:
                convertIndexedRow<8>(out, row, converted, m_colors.data());
                break;
            default:
                convertBgrRow(out, row, converted);
            }
        }
        std::fill(out + converted, out + MapWidth, std::uint16_t(0xFFFF));
    }

private:
    const image::TBitmap &m_picture;
    int m_columns;
    int m_rows;
    std::array<std::uint16_t, 256> m_colors {};
};

// `count` values as little-endian bytes.
void putPixels(std::uint8_t *out, const std::uint16_t *pixels, std::size_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, pixels, 2 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            out[2 * i] = std::uint8_t(pixels[i]);
            out[2 * i + 1] = std::uint8_t(pixels[i] >> 8);
        }
    }
}

// The size of the file of `rows` rows.
std::size_t toolbarSize(int rows)
{
    return 4 + 3 * static_cast<std::size_t>(rows) * MapWidth;
}

// The height field and the map's rows into the file's bytes at `bytes`, the pixels left to the
// caller.
void putHeightAndMap(std::uint8_t *bytes, int rows, const KeyMapCells &map)
{
    const std::size_t cells = static_cast<std::size_t>(rows) * MapWidth;
    const std::uint32_t height = static_cast<std::uint32_t>(rows);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(height >> (8 * i));
    std::copy_n(map.begin(), cells, bytes + 4 + 2 * cells);
}

// All of the file's bytes, the pixels converted from `picture` row by row.
void putToolbar(std::uint8_t *bytes, int rows, const image::TBitmap &picture,
                const KeyMapCells &map)
{
    putHeightAndMap(bytes, rows, map);
    const RowConverter converter(picture, rows);
    std::array<std::uint16_t, MapWidth> row;
    for (int y = 0; y < rows; ++y) {
        converter.convert(y, row.data());
        putPixels(bytes + 4 + 2 * std::size_t(cellIndex(0, y)), row.data(), row.size());
    }
}

void writeBytes(const std::string &path, const std::uint8_t *bytes, std::size_t size)
{
    platform::FileWriter file(path);
    file.write(bytes, size);
    file.commit();
}

} // namespace

void convertToolbarPixels(ToolbarPixelBuffer &pixels, int rows, const image::TBitmap &picture)
{
    rows = toolbarRows(rows);
    const RowConverter converter(picture, rows);
    for (int y = 0; y < rows; ++y)
        converter.convert(y, pixels.data() + cellIndex(0, y));
}

std::vector<std::uint8_t> encodeToolbar(int rows, const ToolbarPixelBuffer &pixels,
                                        const KeyMapCells &map)
{
    // The buffers hold 120 rows; never read past them, whatever the caller passes.
    rows = toolbarRows(rows);
    std::vector<std::uint8_t> bytes(toolbarSize(rows));
    putHeightAndMap(bytes.data(), rows, map);
    putPixels(bytes.data() + 4, pixels.data(), static_cast<std::size_t>(rows) * MapWidth);
    return bytes;
}

std::vector<std::uint8_t> encodeToolbar(int rows, const image::TBitmap &picture,
                                        const KeyMapCells &map)
{
    rows = toolbarRows(rows);
    std::vector<std::uint8_t> bytes(toolbarSize(rows));
    putToolbar(bytes.data(), rows, picture, map);
    return bytes;
}

void writeToolbarFile(const std::string &path, int rows, const ToolbarPixelBuffer &pixels,
                      const KeyMapCells &map)
{
    const std::vector<std::uint8_t> bytes = encodeToolbar(rows, pixels, map);
    writeBytes(path, bytes.data(), bytes.size());
}

void writeToolbarFile(const std::string &path, int rows, const image::TBitmap &picture,
                      const KeyMapCells &map)
{
    // A block that only the file's bytes are ever written into.
    rows = toolbarRows(rows);
    const std::size_t size = toolbarSize(rows);
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
    putToolbar(bytes.get(), rows, picture, map);
    writeBytes(path, bytes.get(), size);
}

} // namespace keymap
