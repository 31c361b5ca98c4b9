// Feeds arbitrary bytes to the BMP reader. Any outcome other than a picture or one of the
// reader's own failures is a finding, and so is anything the sanitizers see. The bytes are read
// three times, copied from, handed over and from a file: all must give the same picture or the
// same failure, and a handed-over buffer whose rows stay where they lie must give rows that lie
// wholly inside it. A small decoded picture is also written out and read back, and must come back
// with the same pixels.
//
// The file is one in memory (memfd), rewritten for each input and opened by its /proc name: a
// regular file to the reader, with no disk behind it. This build reads files through small
// windows (TOVRIK_BMP_WINDOW_BYTES), so that inputs of a few kilobytes cross many of them.
#include "image/bitmap.h"
#include "platform/errors.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

enum class Outcome { Reads, NotValid, ReadError };

template<typename Load> Outcome load(image::TBitmap &bitmap, Load &&how)
{
    image::TBitmap before(1, 1, 24);
    before.SetPixel(0, 0, 0x123456);
    bitmap = before;
    Outcome outcome = Outcome::Reads;
    try {
        how(bitmap);
    } catch (const platform::InvalidGraphic &) {
        outcome = Outcome::NotValid;
    } catch (const platform::ReadError &) {
        outcome = Outcome::ReadError;
    }
    if (outcome != Outcome::Reads && !(bitmap == before))
        std::abort(); // a failed load must leave the bitmap as it was
    return outcome;
}

// The path of a file in memory holding `data`, the same file for every input.
const std::string &asFile(const std::uint8_t *data, std::size_t size)
{
    static const int fd = ::memfd_create("bmp_fuzzer", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0
        || (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort(); // not a finding of the reader's, but nothing to compare with
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    image::TBitmap bitmap;
    const Outcome copied = load(bitmap, [&](image::TBitmap &b) { b.LoadFromMemory(data, size); });

    std::vector<std::uint8_t> bytes(data, data + size);
    const std::uint8_t *const begin = bytes.data();
    image::TBitmap adopted;
    const Outcome handedOver
        = load(adopted, [&](image::TBitmap &b) { b.LoadFromMemory(std::move(bytes)); });
    if (handedOver != copied)
        std::abort();

    const std::string &path = asFile(data, size);
    image::TBitmap streamed;
    if (load(streamed, [&](image::TBitmap &b) { b.LoadFromFile(path); }) != copied)
        std::abort();
    if (copied != Outcome::Reads)
        return 0;
    if (!(adopted == bitmap) || !(streamed == bitmap))
        std::abort();

    const int w = bitmap.Width(), h = bitmap.Height();
    if (w <= 0 || h <= 0 || bitmap.Pixel(w, h - 1) != image::TBitmap::InvalidColor)
        std::abort();
    // Rows kept in the handed-over buffer lie inside what it held.
    for (const int y : {0, h - 1}) {
        const std::uint8_t *row = adopted.ScanLine(y);
        if (begin && row >= begin && row < begin + size
            && (row + adopted.RowBytes() > begin + size))
            std::abort();
    }
    if (std::int64_t(w) * h > 65536)
        return 0; // large pictures cost too much time per input to compare
    const auto saved = bitmap.SaveToMemory();
    image::TBitmap again;
    again.LoadFromMemory(saved.data(), saved.size());
    if (again.Width() != w || again.Height() != h)
        std::abort();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (again.Pixel(x, y) != bitmap.Pixel(x, y))
                std::abort();
    return 0;
}
