#include "bitmapimage.h"

namespace ui {

QImage toQImage(const platform::TBitmap &bitmap)
{
    if (bitmap.Empty() || bitmap.Height() <= 0)
        return {};
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (bitmap.Indexed()) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                const std::uint32_t c = bitmap.Pixel(x, y);
                out[x] = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
            }
        } else {
            const std::uint8_t *in = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x, in += 3)
                out[x] = qRgb(in[2], in[1], in[0]);
        }
    }
    return image;
}

} // namespace ui
