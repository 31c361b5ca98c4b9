#include "image/bmpwriter.h"

#include "image/bitmap.h"
#include "platform/errors.h"
#include "platform/filestream.h"

#include <algorithm>
#include <cstring>

namespace image {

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

// The layout of the file a bitmap is written as.
struct BmpLayout
{
    int bpp = 24;
    std::size_t width = 0, height = 0;
    std::size_t stride = 0; // bytes a row, padded to 4
    std::size_t tableEntries = 0;
    std::uint32_t clrUsed = 0;
    std::size_t offBits = 0;
    std::size_t imageSize = 0;
};

BmpLayout layoutOf(const TBitmap &bitmap, BmpPixels pixels)
{
    if (bitmap.Empty() || bitmap.Height() <= 0)
        throw platform::InvalidGraphic();
    BmpLayout layout;
    const bool indexed = bitmap.Indexed() && pixels == BmpPixels::AsStored;
    layout.bpp = indexed ? bitmap.BitsPerPixel() : 24;
    layout.width = static_cast<std::size_t>(bitmap.Width());
    layout.height = static_cast<std::size_t>(bitmap.Height());
    layout.stride = (layout.width * static_cast<std::size_t>(layout.bpp) + 31) / 32 * 4;
    if (indexed) {
        const std::size_t full = std::size_t(1) << layout.bpp;
        const std::size_t have = std::min(bitmap.ColorTable().size(), full);
        layout.tableEntries = have == 0 ? full : have;
        layout.clrUsed = have == 0 ? 0 : static_cast<std::uint32_t>(have);
    }
    layout.offBits = FileHeaderSize + InfoHeaderSize + 4 * layout.tableEntries;
    layout.imageSize = layout.stride * layout.height;
    return layout;
}

// The file header, the info header and the colour table: everything before the rows.
std::vector<std::uint8_t> headersOf(const TBitmap &bitmap, const BmpLayout &layout)
{
    std::vector<std::uint8_t> out(layout.offBits, 0);
    std::uint8_t *f = out.data();
    f[0] = 'B';
    f[1] = 'M';
    put32(f + 2, static_cast<std::uint32_t>(layout.offBits + layout.imageSize));
    put32(f + 10, static_cast<std::uint32_t>(layout.offBits));

    std::uint8_t *h = f + FileHeaderSize;
    put32(h + 0, InfoHeaderSize);
    put32(h + 4, static_cast<std::uint32_t>(layout.width));
    put32(h + 8, static_cast<std::uint32_t>(layout.height));
    put16(h + 12, 1);
    put16(h + 14, static_cast<std::uint32_t>(layout.bpp));
    put32(h + 16, 0); // BI_RGB
    put32(h + 20, static_cast<std::uint32_t>(layout.imageSize));
    put32(h + 24, 3780); // 96 dots per inch
    put32(h + 28, 3780);
    put32(h + 32, layout.clrUsed);
    put32(h + 36, 0);

    // Table entries are held as 0x00BBGGRR; a file stores them as the bytes blue, green, red, 0.
    std::uint8_t *table = h + InfoHeaderSize;
    for (std::size_t i = 0; i < layout.tableEntries && i < bitmap.ColorTable().size(); ++i) {
        const std::uint32_t c = bitmap.ColorTable()[i];
        table[4 * i + 0] = std::uint8_t(c >> 16);
        table[4 * i + 1] = std::uint8_t(c >> 8);
        table[4 * i + 2] = std::uint8_t(c);
    }
    return out;
}

// Row y as the file holds it, into `row` (layout.stride bytes, its padding zero). In memory
// both layouts are already the file's row bytes (indices as stored, or BGR triples), so such a
// row is one copy; an indexed picture written with colours has its pixels looked up.
void fillRow(const TBitmap &bitmap, const BmpLayout &layout, int y, std::uint8_t *row)
{
    if (layout.bpp != 24 || !bitmap.Indexed()) {
        std::memcpy(row, bitmap.ScanLine(y), bitmap.RowBytes());
        return;
    }
    for (std::size_t x = 0; x < layout.width; ++x) {
        const std::uint32_t c = bitmap.Pixel(static_cast<int>(x), y);
        row[3 * x + 0] = std::uint8_t(c >> 16);
        row[3 * x + 1] = std::uint8_t(c >> 8);
        row[3 * x + 2] = std::uint8_t(c);
    }
}

} // namespace

std::vector<std::uint8_t> encodeBmp(const TBitmap &bitmap)
{
    const BmpLayout layout = layoutOf(bitmap, BmpPixels::AsStored);
    std::vector<std::uint8_t> out = headersOf(bitmap, layout);
    out.resize(layout.offBits + layout.imageSize, 0);
    std::uint8_t *pixels = out.data() + layout.offBits;
    for (std::size_t y = 0; y < layout.height; ++y)
        fillRow(bitmap, layout, static_cast<int>(y),
                pixels + (layout.height - 1 - y) * layout.stride);
    return out;
}

void writeBmpFile(const std::string &path, const TBitmap &bitmap, BmpPixels pixels)
{
    const BmpLayout layout = layoutOf(bitmap, pixels);
    const std::vector<std::uint8_t> headers = headersOf(bitmap, layout);
    platform::FileWriter writer(path);
    writer.write(headers.data(), headers.size());
    // Bottom-up, one row at a time: the file is never all in memory beside the picture.
    std::vector<std::uint8_t> row(layout.stride, 0);
    for (std::size_t y = layout.height; y-- > 0;) {
        fillRow(bitmap, layout, static_cast<int>(y), row.data());
        writer.write(row.data(), row.size());
    }
    writer.commit();
}

} // namespace image

namespace image {

void TBitmap::SaveToFile(const std::string &path) const
{
    writeBmpFile(path, *this);
}

std::vector<std::uint8_t> TBitmap::SaveToMemory() const
{
    return encodeBmp(*this);
}

} // namespace image
