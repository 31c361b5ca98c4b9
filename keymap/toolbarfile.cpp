#include "toolbarfile.h"

#include "platform/filestream.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// One scan line of three bytes a pixel, blue, green, red. All but the last pixel are read four
// bytes at a time (a pixel and the next one's first byte), its bytes in place: red's top five
// bits go to bits 11-15, green's top six to 5-10, blue's top five to 0-4.
void convertBgrRow(std::uint16_t *out, const std::uint8_t *row, int columns)
{
    int x = 0;
    for (; x + 1 < columns; ++x, row += 3) {
        // One load on a little-endian machine.
        const std::uint32_t bytes = std::uint32_t(row[0]) | std::uint32_t(row[1]) << 8
            | std::uint32_t(row[2]) << 16 | std::uint32_t(row[3]) << 24;
        out[x] = std::uint16_t(((bytes >> 8) & 0xF800) | ((bytes >> 5) & 0x07E0)
                               | ((bytes >> 3) & 0x001F));
    }
    for (; x < columns; ++x, row += 3)
        out[x] = std::uint16_t(((row[2] >> 3) << 11) | ((row[1] >> 2) << 5) | (row[0] >> 3));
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

// The file's bytes with the height field and the map's rows in place, the pixels left to the
// caller.
std::vector<std::uint8_t> toolbarBytes(int rows, const KeyMapCells &map)
{
    const std::size_t cells = static_cast<std::size_t>(rows) * MapWidth;
    const std::uint32_t height = static_cast<std::uint32_t>(rows);
    std::vector<std::uint8_t> bytes(4 + 3 * cells);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(height >> (8 * i));
    std::copy_n(map.begin(), cells, bytes.data() + 4 + 2 * cells);
    return bytes;
}

void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    platform::FileWriter file(path);
    file.write(bytes.data(), bytes.size());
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
    std::vector<std::uint8_t> bytes = toolbarBytes(rows, map);
    putPixels(bytes.data() + 4, pixels.data(), static_cast<std::size_t>(rows) * MapWidth);
    return bytes;
}

std::vector<std::uint8_t> encodeToolbar(int rows, const image::TBitmap &picture,
                                        const KeyMapCells &map)
{
    rows = toolbarRows(rows);
    std::vector<std::uint8_t> bytes = toolbarBytes(rows, map);
    const RowConverter converter(picture, rows);
    std::array<std::uint16_t, MapWidth> row;
    for (int y = 0; y < rows; ++y) {
        converter.convert(y, row.data());
        putPixels(bytes.data() + 4 + 2 * std::size_t(cellIndex(0, y)), row.data(), row.size());
    }
    return bytes;
}

void writeToolbarFile(const std::string &path, int rows, const ToolbarPixelBuffer &pixels,
                      const KeyMapCells &map)
{
    writeBytes(path, encodeToolbar(rows, pixels, map));
}

void writeToolbarFile(const std::string &path, int rows, const image::TBitmap &picture,
                      const KeyMapCells &map)
{
    writeBytes(path, encodeToolbar(rows, picture, map));
}

} // namespace keymap
