#pragma once

#include <cstdint>
#include <vector>

namespace image {

// An 8-bit RGB picture, row after row from the top, three bytes a pixel.
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    RgbImage() = default;
    RgbImage(int w, int h, std::uint32_t fill);
    // Colours are 0xRRGGBB here, as one writes them down.
    void set(int x, int y, std::uint32_t color);
    std::uint32_t get(int x, int y) const;
    void fillRect(int x, int y, int w, int h, std::uint32_t color);
};

// The picture as a PNG file: 8-bit truecolour, no interlace, deflated by zlib.
std::vector<std::uint8_t> encodePng(const RgbImage &image);

} // namespace image
