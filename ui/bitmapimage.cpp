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
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (bitmap.Indexed()) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = bitmap.Pixel(x, y);
                out[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
            }
        } else {
            const std::uint8_t *in = bitmap.ScanLine(y);
            for (int x = 0; x < width; ++x, in += 3)
                out[x] = qRgb(in[2], in[1], in[0]);
        }
    }
    return image;
}

} // namespace ui
