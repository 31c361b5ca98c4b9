#include "toolbarfile.h"

#include "platform/filestream.h"

#include <algorithm>

namespace keymap {

void convertToolbarPixels(ToolbarPixelBuffer &pixels, int rows, const PixelQuery &pixel)
{
    rows = toolbarRows(rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < MapWidth; ++x)
            pixels[static_cast<std::size_t>(cellIndex(x, y))] = toRgb565(pixel(x, y));
    }
}

std::vector<std::uint8_t> encodeToolbar(int rows, const ToolbarPixelBuffer &pixels,
                                        const KeyMapCells &map)
{
    // The buffers hold 120 rows; never read past them, whatever the caller passes.
    rows = toolbarRows(rows);
    const std::size_t cells = static_cast<std::size_t>(rows) * MapWidth;
    const std::uint32_t height = static_cast<std::uint32_t>(rows);
    std::vector<std::uint8_t> bytes(4 + 3 * cells);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(height >> (8 * i));
    std::uint8_t *pixelBytes = bytes.data() + 4;
    for (std::size_t i = 0; i < cells; ++i) {
        pixelBytes[2 * i] = std::uint8_t(pixels[i]);
        pixelBytes[2 * i + 1] = std::uint8_t(pixels[i] >> 8);
    }
    std::copy_n(map.begin(), cells, pixelBytes + 2 * cells);
    return bytes;
}

void writeToolbarFile(const std::string &path, int rows, const ToolbarPixelBuffer &pixels,
                      const KeyMapCells &map)
{
    const std::vector<std::uint8_t> bytes = encodeToolbar(rows, pixels, map);
    platform::FileWriter file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

} // namespace keymap
