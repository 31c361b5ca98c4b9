/*
 * Copies a bitmap row by row into a 32-bit QImage, clipped to a limit; without one, the bitmap's
 * own size serves. Indexed pixels go through a colour table, others are read as three bytes.
 * Nothing to draw or no memory gives a null image.
 */
#include "bitmapimage.h"

#include <algorithm>

namespace ui {

QImage toQImage(const image::TBitmap &bitmap)
{
    return toQImage(bitmap, QSize(bitmap.Width(), bitmap.Height()));
}

QImage toQImage(const image::TBitmap &bitmap, QSize limit)
{
    if (bitmap.Empty() || bitmap.Height() <= 0)
        return {};
    const int width = std::min(bitmap.Width(), limit.width());
    const int height = std::min(bitmap.Height(), limit.height());
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) // out of memory
        return {};
    if (bitmap.Indexed()) {
        // The colour table once as Qt colours, an index beyond it black (as TBitmap::Pixel
        // reads it), then each row's indices straight from its bytes.
        const std::vector<std::uint32_t> &table = bitmap.ColorTable();
        // All 256 entries get filled, so an index of up to eight bits needs no range check per
        // pixel.
        QRgb colours[256];
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t c = i < table.size() ? table[i] : 0u;
            colours[i] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
        const int bits = bitmap.BitsPerPixel();
        for (int y = 0; y < height; ++y) {
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            const std::uint8_t *row = bitmap.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 takes row[1]
                // shifted right by 5; at 4 bits, x = 5 takes the low half of row[2].
                const unsigned index = bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1u
                    : bits == 4                  ? (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu
                                                 : row[x];
                out[x] = colours[index];
            }
        }
        return image;
    }
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Fetched anew for each row, so padding after the last pixel or columns cut off by the
        // limit don't shift the next row.
        const std::uint8_t *in = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

} // namespace ui
