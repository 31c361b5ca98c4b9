/*
 * Turns a picture and a key map into a toolbar file. convertToolbarPixels fills the caller's
 * buffer first, then writeToolbarFile stores it with the cells. Pass both the same row count, or
 * rows that were not converted are written with whatever the buffer held.
 */
#include "toolbarfile.h"

#include "platform/filestream.h"

#include <vector>

namespace keymap {

void convertToolbarPixels(ToolbarPixelBuffer &pixels, int rows, const PixelQuery &pixel)
{
    rows = toolbarRows(rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < MapWidth; ++x)
            pixels[static_cast<std::size_t>(cellIndex(x, y))] = toRgb565(pixel(x, y));
    }
}

void writeToolbarFile(const std::string &path, int rows, const ToolbarPixelBuffer &pixels,
                      const KeyMapCells &map)
{
    // The buffers hold 120 rows; never read past them, whatever the caller passes.
    rows = toolbarRows(rows);
    const std::size_t cells = static_cast<std::size_t>(rows) * MapWidth;
    const std::uint32_t height = static_cast<std::uint32_t>(rows);
    const std::uint8_t heightBytes[4] = {std::uint8_t(height), std::uint8_t(height >> 8),
                                         std::uint8_t(height >> 16), std::uint8_t(height >> 24)};
    std::vector<std::uint8_t> pixelBytes(cells * 2);
    // Split by shifts, so the low byte comes first on any host: 0x1234 becomes 0x34, 0x12.
    for (std::size_t i = 0; i < cells; ++i) {
        pixelBytes[2 * i] = std::uint8_t(pixels[i]);
        pixelBytes[2 * i + 1] = std::uint8_t(pixels[i] >> 8);
    }

    platform::FileWriter file(path);
    // The order of the writes is the file's layout; 2 rows give 4 + 1280 + 640 = 1924 bytes.
    file.write(heightBytes, sizeof heightBytes);
    file.write(pixelBytes.data(), pixelBytes.size());
    file.write(map.data(), cells);
    file.commit();
}

} // namespace keymap
