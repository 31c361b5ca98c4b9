// Feeds arbitrary bytes to tvk's PNG reader, with checksums off so that mutations reach the
// pixel data. Any outcome other than a picture or one of the BMP reader's failures is a
// finding, and so is anything the sanitizers see. A decoded picture must have the size its
// header gives and be readable everywhere.
#include "image/pngreader.h"

#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    image::PngPicture picture;
    try {
        picture = image::decodePng(data, size, image::PngOptions {false});
    } catch (const platform::InvalidGraphic &) {
        return 0;
    } catch (const platform::ReadError &) {
        return 0;
    }
    const image::TBitmap &bitmap = picture.bitmap;
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0 || bitmap.BitsPerPixel() != 24)
        std::abort();
    // The width and height fields of the header, big-endian at offsets 16 and 20.
    const auto field = [data](std::size_t at) {
        return std::int64_t((std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16)
                            | (std::uint32_t(data[at + 2]) << 8) | data[at + 3]);
    };
    if (size < 24 || field(16) != w || field(20) != h)
        std::abort();
    if (bitmap.Pixel(w - 1, h - 1) == image::TBitmap::InvalidColor
        || bitmap.Pixel(w, h - 1) != image::TBitmap::InvalidColor)
        std::abort();
    return 0;
}
