// Feeds arbitrary bytes to the BMP reader. Any outcome other than a picture or one of the
// reader's own failures is a finding, and so is anything the sanitizers see. A small decoded
// picture is also written out and read back, and must come back with the same pixels.
#include "platform/bitmap.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    platform::TBitmap bitmap(1, 1, 24);
    bitmap.SetPixel(0, 0, 0x123456);
    const platform::TBitmap before = bitmap;
    try {
        bitmap.LoadFromMemory(data, size);
    } catch (const platform::InvalidGraphic &) {
        if (!(bitmap == before))
            std::abort(); // a failed load must leave the bitmap as it was
        return 0;
    } catch (const platform::ReadError &) {
        if (!(bitmap == before))
            std::abort();
        return 0;
    }
    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0 || bitmap.Pixel(w, h - 1) != platform::TBitmap::InvalidColor)
        std::abort();
    if (std::int64_t(w) * h > 65536)
        return 0; // large pictures cost too much time per input to compare
    const auto saved = bitmap.SaveToMemory();
    platform::TBitmap again;
    again.LoadFromMemory(saved.data(), saved.size());
    if (again.Width() != w || again.Height() != h)
        std::abort();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (again.Pixel(x, y) != bitmap.Pixel(x, y))
                std::abort();
    return 0;
}
