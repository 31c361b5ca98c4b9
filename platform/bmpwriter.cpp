#include "bmpwriter.h"

#include "bitmap.h"
#include "errors.h"
#include "filestream.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void put32(std::uint8_t *p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;

} // namespace

std::vector<std::uint8_t> encodeBmp(const TBitmap &bitmap)
{
    if (bitmap.Empty() || bitmap.Height() <= 0)
        throw InvalidGraphic();

    const bool indexed = bitmap.Indexed();
    const int bpp = indexed ? bitmap.BitsPerPixel() : 24;
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const auto height = static_cast<std::size_t>(bitmap.Height());
    const std::size_t stride = (width * static_cast<std::size_t>(bpp) + 31) / 32 * 4;

    std::size_t tableEntries = 0;
    std::uint32_t clrUsed = 0;
    if (indexed) {
        const std::size_t full = std::size_t(1) << bpp;
        const std::size_t have = std::min(bitmap.ColorTable().size(), full);
        tableEntries = have == 0 ? full : have;
        clrUsed = have == 0 ? 0 : static_cast<std::uint32_t>(have);
    }

    const std::size_t offBits = FileHeaderSize + InfoHeaderSize + 4 * tableEntries;
    const std::size_t imageSize = stride * height;
    std::vector<std::uint8_t> out(offBits + imageSize, 0);

    std::uint8_t *f = out.data();
    f[0] = 'B';
    f[1] = 'M';
    put32(f + 2, static_cast<std::uint32_t>(out.size()));
    put32(f + 10, static_cast<std::uint32_t>(offBits));

    std::uint8_t *h = f + FileHeaderSize;
    put32(h + 0, InfoHeaderSize);
    put32(h + 4, static_cast<std::uint32_t>(width));
    put32(h + 8, static_cast<std::uint32_t>(height));
    put16(h + 12, 1);
    put16(h + 14, static_cast<std::uint32_t>(bpp));
    put32(h + 16, 0); // BI_RGB
    put32(h + 20, static_cast<std::uint32_t>(imageSize));
    put32(h + 24, 3780); // 96 dots per inch
    put32(h + 28, 3780);
    put32(h + 32, clrUsed);
    put32(h + 36, 0);

    // Table entries are held as 0x00BBGGRR; a file stores them as the bytes blue, green, red, 0.
    std::uint8_t *table = h + InfoHeaderSize;
    for (std::size_t i = 0; i < tableEntries && i < bitmap.ColorTable().size(); ++i) {
        const std::uint32_t c = bitmap.ColorTable()[i];
        table[4 * i + 0] = std::uint8_t(c >> 16);
        table[4 * i + 1] = std::uint8_t(c >> 8);
        table[4 * i + 2] = std::uint8_t(c);
    }

    // In memory both layouts are already the file's row bytes (indices as stored, or BGR
    // triples), so each row is one copy; the padding stays zero.
    std::uint8_t *pixels = f + offBits;
    const std::size_t rowBytes = bitmap.RowBytes();
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(pixels + (height - 1 - y) * stride, bitmap.ScanLine(static_cast<int>(y)),
                    rowBytes);
    return out;
}

void writeBmpFile(const std::string &path, const TBitmap &bitmap)
{
    const auto data = encodeBmp(bitmap);
    writeWholeFile(path, data.data(), data.size());
}

} // namespace platform

namespace platform {

void TBitmap::SaveToFile(const std::string &path) const
{
    writeBmpFile(path, *this);
}

std::vector<std::uint8_t> TBitmap::SaveToMemory() const
{
    return encodeBmp(*this);
}

} // namespace platform
