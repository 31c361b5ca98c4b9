#pragma once

#include "keymap.h"

#include "image/bitmap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The toolbar file, what the emulator port reads: the picture's height H as a signed 32-bit
// value, then H rows of 320 RGB565 pixels, then the same H rows of key cells. Little-endian,
// no header beyond the height: 4 + 960 * H bytes.
namespace keymap {

using ToolbarPixelBuffer = std::array<std::uint16_t, MapCells>;

// A colour 0x00BBGGRR (bits 24-31 ignored) as RGB565: the top 5 bits of red, 6 of green and 5
// of blue; the low bits are dropped.
constexpr std::uint16_t toRgb565(std::uint32_t color)
{
    const std::uint32_t red = color & 0xFF;
    const std::uint32_t green = (color >> 8) & 0xFF;
    const std::uint32_t blue = (color >> 16) & 0xFF;
    return static_cast<std::uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// The colour of picture pixel (x, y) as 0x00BBGGRR, or 0xFFFFFFFF outside the picture.
using PixelQuery = std::function<std::uint32_t(int x, int y)>;

// The number of rows a picture of `pictureHeight` rows gives the toolbar file: a taller picture
// is cut to the 120 rows the key map has.
constexpr int toolbarRows(std::int64_t pictureHeight)
{
    return pictureHeight <= 0 ? 0 : pictureHeight > MapHeight ? MapHeight : int(pictureHeight);
}

// Converts rows 0 to rows - 1 of the picture into `pixels`, 320 values a row whatever the
// picture's width (columns beyond it become 0xFFFF); later rows keep their values.
void convertToolbarPixels(ToolbarPixelBuffer &pixels, int rows, const PixelQuery &pixel);

// The same for a bitmap, as the form above gives it with picture.Pixel(x, y), but row by row
// from the bitmap's scan lines: the indexed formats through their colour table converted once,
// rows and columns beyond the picture as 0xFFFF.
void convertToolbarPixels(ToolbarPixelBuffer &pixels, int rows, const image::TBitmap &picture);

// The bytes of the toolbar file for `rows` rows (1 to 120; more are taken as 120) of `pixels`
// and `map`.
std::vector<std::uint8_t> encodeToolbar(int rows, const ToolbarPixelBuffer &pixels,
                                        const KeyMapCells &map);

// Writes the toolbar file for `rows` rows (1 to 120; more are taken as 120) of `pixels` and
// `map`. Throws FileCreateError or WriteError; an earlier file of that name is untouched on
// failure.
void writeToolbarFile(const std::string &path, int rows, const ToolbarPixelBuffer &pixels,
                      const KeyMapCells &map);

// The same two for the rows of a bitmap, converted as convertToolbarPixels converts them,
// straight from its scan lines into the file's bytes.
std::vector<std::uint8_t> encodeToolbar(int rows, const image::TBitmap &picture,
                                        const KeyMapCells &map);
void writeToolbarFile(const std::string &path, int rows, const image::TBitmap &picture,
                      const KeyMapCells &map);

} // namespace keymap
