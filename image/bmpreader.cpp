#include "image/bmpreader.h"

#include "image/bitmap.h"
#include "platform/errors.h"
#include "platform/filestream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace image {

namespace {

enum Compression : std::uint32_t {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6,
};

constexpr std::size_t FileHeaderSize = 14;
// The most parseHeaders reads: the longest header (or a 40-byte one and four masks), then a full
// colour table of 256 four-byte entries. The first window of a regular file holds all of it.
constexpr std::size_t MostHeaderBytes = FileHeaderSize + 124 + 256 * 4;
constexpr std::size_t WindowBytes = BmpLimits::WindowBytes;
// The longest piece run-length decoding takes at once: the pixels of an absolute run of 255, with
// their padding. A window holds many, so that one refill always brings the next piece.
constexpr std::size_t LongestRlePiece = 256;
static_assert(WindowBytes >= MostHeaderBytes && WindowBytes >= 4 * LongestRlePiece);

std::uint32_t get16(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}

std::uint32_t get32(const std::uint8_t *p)
{
    return get16(p) | (get16(p + 2) << 16);
}

// One colour channel of a 16- or 32-bit pixel: where its bits are, and how they widen to 8.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    std::array<std::uint8_t, 256> widen {}; // for channels of at most 8 bits

    explicit Channel(std::uint32_t m = 0)
        : mask(m)
    {
        if (m == 0)
            return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        if (bits > 8)
            return;
        // Bit replication: the channel's bits repeated until they fill a byte, so that the
        // largest value becomes 255 and zero stays zero.
        for (std::uint32_t v = 0; v < (1u << bits); ++v) {
            std::uint32_t r = 0;
            int filled = 0;
            while (filled < 8) {
                r = (r << bits) | v;
                filled += bits;
            }
            widen[v] = std::uint8_t(r >> (filled - 8));
        }
    }

    std::uint8_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & mask) >> shift;
        return bits > 8 ? std::uint8_t(v >> (bits - 8)) : widen[v];
    }
};

bool contiguous(std::uint32_t m)
{
    const std::uint32_t v = m >> std::countr_zero(m);
    return (v & (v + 1)) == 0;
}

// What the headers say, checked against each other and against the data's size.
struct Layout
{
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t masks[3] = {};
    std::vector<std::uint32_t> table; // 0x00BBGGRR
    std::uint64_t pixelOffset = 0;
    std::uint64_t stride = 0; // bytes of one stored row, padding included
    std::uint64_t dataEnd = 0; // bytes from the start of the file that decoding may use
};

// What the headers are read from: `data` holds the file's first min(fileSize, MostHeaderBytes)
// bytes at least, `fileSize` being the size of the whole file. Every read of a header, of masks
// or of the colour table comes after need() of its end, and ends within MostHeaderBytes.
struct HeaderBytes
{
    const std::uint8_t *data;
    std::uint64_t fileSize;

    // A file that ends before `end` was cut inside its headers, colour table or pixels.
    void need(std::uint64_t end) const
    {
        if (end > fileSize)
            throw platform::ReadError();
    }
};

struct FileHeader
{
    std::uint64_t offBits = 0; // where the pixels start
    std::uint32_t headerSize = 0; // of the header after this one, its first field
};

// The signature (checked as soon as there are two bytes, so that a short file that is no BMP is
// not taken for a cut one), the pixels' offset, and the size of the next header.
FileHeader readFileHeader(const HeaderBytes &in)
{
    if (in.fileSize >= 2 && (in.data[0] != 'B' || in.data[1] != 'M'))
        throw platform::InvalidGraphic();
    in.need(FileHeaderSize + 4);
    return {get32(in.data + 10), get32(in.data + 14)};
}

// The header after the file header, as it is stored; the kinds are told apart by its size.
struct PictureHeader
{
    enum Kind { Core, Windows, Os2 };
    Kind kind = Core;
    std::uint32_t size = 0;
    std::int64_t width = 0, height = 0;
    std::uint32_t planes = 0;
    int bpp = 0;
    std::uint32_t compression = BiRgb;
    std::uint32_t clrUsed = 0;
};

// The 12-byte core header, the 40, 52, 56, 108 and 124-byte Windows headers, or an OS/2 2.x
// header of any other size from 16 to 64 bytes.
PictureHeader::Kind headerKind(std::uint32_t size)
{
    if (size == 12)
        return PictureHeader::Core;
    if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124)
        return PictureHeader::Windows;
    if (size >= 16 && size <= 64)
        return PictureHeader::Os2;
    throw platform::InvalidGraphic();
}

// The core header: 16-bit sides, planes and bits per pixel; no compression, no colour count.
void readCoreHeader(const std::uint8_t *h, PictureHeader &header)
{
    header.width = get16(h + 4);
    header.height = get16(h + 6);
    header.planes = get16(h + 8);
    header.bpp = int(get16(h + 10));
}

// The info header, whose first fields the Windows and the OS/2 2.x headers share: signed 32-bit
// sides (a negative height for rows stored top-down), then the compression and the colour count.
// An OS/2 2.x header may stop after any field; the fields it leaves out are zero. The masks and
// further fields of the longer Windows headers are read by readMasks.
void readInfoHeader(const std::uint8_t *h, PictureHeader &header)
{
    const auto field32
        = [&](std::uint32_t at) { return at + 4 <= header.size ? get32(h + at) : 0u; };
    header.width = std::int32_t(get32(h + 4));
    header.height = std::int32_t(get32(h + 8));
    header.planes = get16(h + 12);
    header.bpp = int(get16(h + 14));
    header.compression = field32(16);
    header.clrUsed = field32(32);
}

PictureHeader readPictureHeader(const HeaderBytes &in, std::uint32_t size)
{
    PictureHeader header;
    header.kind = headerKind(size);
    header.size = size;
    in.need(FileHeaderSize + size);
    const std::uint8_t *h = in.data + FileHeaderSize;
    if (header.kind == PictureHeader::Core)
        readCoreHeader(h, header);
    else
        readInfoHeader(h, header);
    return header;
}

// The picture's sides, its rows' order and its bits per pixel, within the format and the limits.
void checkPicture(const PictureHeader &header, Layout &l)
{
    std::int64_t width = header.width, height = header.height;
    if (width <= 0 || height == 0 || header.planes != 1)
        throw platform::InvalidGraphic();
    if (height < 0) {
        l.topDown = true;
        height = -height;
    }
    if (width > BmpLimits::MaxSide || height > BmpLimits::MaxSide
        || width * height > BmpLimits::MaxPixels)
        throw platform::InvalidGraphic();
    l.width = int(width);
    l.height = int(height);

    switch (header.bpp) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        throw platform::InvalidGraphic();
    }
    l.bpp = header.bpp;
}

// A compression this reader decodes, at the bits per pixel it is defined for. OS/2 2.x gives 3
// and 4 other meanings (Huffman, RLE24), which are not read. Run-length rows go bottom-up only.
void checkCompression(const PictureHeader &header, Layout &l)
{
    const std::uint32_t c = header.compression;
    const bool known = c == BiRgb || c == BiRle8 || c == BiRle4
        || (header.kind == PictureHeader::Windows && (c == BiBitfields || c == BiAlphaBitfields));
    if (!known || (c == BiRle8 && l.bpp != 8) || (c == BiRle4 && l.bpp != 4)
        || ((c == BiBitfields || c == BiAlphaBitfields) && l.bpp != 16 && l.bpp != 32))
        throw platform::InvalidGraphic();
    if ((c == BiRle8 || c == BiRle4) && l.topDown)
        throw platform::InvalidGraphic();
    l.compression = c;
}

// Colour masks must be set; the alpha mask may be absent, and is otherwise only checked. Each
// set mask is one run of bits within the pixel, and no two share a bit.
void checkMasks(const std::uint32_t (&colours)[3], std::uint32_t alpha, int bpp)
{
    const std::uint32_t inFormat = bpp == 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bpp) - 1;
    std::uint32_t seen = 0;
    const std::uint32_t all[4] = {colours[0], colours[1], colours[2], alpha};
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t mask = all[i];
        if (mask == 0 && i < 3)
            throw platform::InvalidGraphic();
        if (mask == 0)
            continue;
        if (!contiguous(mask) || (mask & seen) != 0 || (mask & ~inFormat) != 0)
            throw platform::InvalidGraphic();
        seen |= mask;
    }
}

// The channel masks of a 16- or 32-bit picture: for BI_BITFIELDS and BI_ALPHABITFIELDS those
// after the 40-byte header (three, or four with alpha) or in a longer one (V2 on: red, green
// and blue; V3 on: alpha too), otherwise the format's defaults. Gives where the headers end,
// masks after the 40-byte header included.
std::uint64_t readMasks(const HeaderBytes &in, const PictureHeader &header, Layout &l)
{
    std::uint64_t headersEnd = FileHeaderSize + header.size;
    const std::uint32_t c = l.compression;
    if (c == BiBitfields || c == BiAlphaBitfields) {
        const std::uint8_t *h = in.data + FileHeaderSize;
        const std::uint8_t *m = h + 40;
        std::uint32_t alpha = 0;
        if (header.size == 40) {
            // The masks follow the 40-byte header.
            const std::uint32_t count = c == BiAlphaBitfields ? 4 : 3;
            in.need(headersEnd + 4 * count);
            headersEnd += 4 * count;
            m = h + header.size;
            if (count == 4)
                alpha = get32(m + 12);
        } else if (header.size >= 56) {
            alpha = get32(m + 12);
        }
        for (int i = 0; i < 3; ++i)
            l.masks[i] = get32(m + 4 * i);
        checkMasks(l.masks, alpha, l.bpp);
    } else if (l.bpp == 16) {
        l.masks[0] = 0x7C00;
        l.masks[1] = 0x03E0;
        l.masks[2] = 0x001F;
    } else if (l.bpp == 32) {
        l.masks[0] = 0xFF0000;
        l.masks[1] = 0x00FF00;
        l.masks[2] = 0x0000FF;
    }
    return headersEnd;
}

// The colour table of a picture of at most 8 bits per pixel, from `headersEnd` on: biClrUsed
// entries (0 meaning 2^bpp), at most 2^bpp of them and only those before the pixels; three
// bytes an entry after the core header, four after the others.
std::vector<std::uint32_t> readColourTable(const HeaderBytes &in, const PictureHeader &header,
                                           std::uint64_t headersEnd, std::uint64_t offBits)
{
    const std::uint64_t full = std::uint64_t(1) << header.bpp;
    const std::uint64_t entrySize = header.kind == PictureHeader::Core ? 3 : 4;
    std::uint64_t count
        = header.clrUsed == 0 ? full : std::min<std::uint64_t>(header.clrUsed, full);
    count = std::min(count, (offBits - headersEnd) / entrySize);
    in.need(headersEnd + count * entrySize);
    std::vector<std::uint32_t> table(count);
    const std::uint8_t *t = in.data + headersEnd;
    for (std::uint64_t i = 0; i < count; ++i, t += entrySize)
        table[i] = std::uint32_t(t[2]) | (std::uint32_t(t[1]) << 8) | (std::uint32_t(t[0]) << 16);
    return table;
}

// The rows' stride and how far decoding may read: uncompressed rows must lie wholly inside the
// data, padding included; run-length codes go on to their end-of-bitmap code, however many
// bytes that takes (the decoder's work stays bounded by the data, see decodeRle).
void placePixels(const HeaderBytes &in, Layout &l)
{
    l.stride = (std::uint64_t(l.width) * std::uint64_t(l.bpp) + 31) / 32 * 4;
    if (l.compression == BiRle8 || l.compression == BiRle4) {
        if (l.pixelOffset > in.fileSize)
            throw platform::ReadError();
        l.dataEnd = in.fileSize;
    } else {
        l.dataEnd = l.pixelOffset + l.stride * std::uint64_t(l.height);
        if (l.dataEnd > in.fileSize)
            throw platform::ReadError();
    }
}

// The headers one after the other, each checked before the next is read: the file header, the
// picture's header, its masks, the colour table and the pixels' place.
Layout parseHeaders(const std::uint8_t *data, std::uint64_t fileSize)
{
    const HeaderBytes in {data, fileSize};
    const FileHeader file = readFileHeader(in);
    const PictureHeader header = readPictureHeader(in, file.headerSize);
    Layout l;
    checkPicture(header, l);
    checkCompression(header, l);
    const std::uint64_t headersEnd = readMasks(in, header, l);
    if (file.offBits < headersEnd)
        throw platform::InvalidGraphic();
    l.pixelOffset = file.offBits;
    if (l.bpp <= 8)
        l.table = readColourTable(in, header, headersEnd, file.offBits);
    placePixels(in, l);
    return l;
}

// Blue, green and red of each 32-bit pixel, the fourth byte dropped. `out` may be `in` itself:
// the bytes written for a pixel never reach a pixel not yet read.
void narrowPlain32(const std::uint8_t *in, std::uint8_t *out, std::size_t width)
{
    for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
}

void decodeUncompressed(const Layout &l, const std::uint8_t *data, TBitmap &out)
{
    const std::size_t rowBytes = out.RowBytes();
    const auto width = static_cast<std::size_t>(l.width);
    const bool plain32
        = l.bpp == 32 && l.masks[0] == 0xFF0000 && l.masks[1] == 0x00FF00 && l.masks[2] == 0x0000FF;
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);

    // In the order the rows are stored, which is the order of their addresses.
    for (int stored = 0; stored < l.height; ++stored) {
        const int y = l.topDown ? stored : l.height - 1 - stored;
        const std::uint8_t *in = data + l.pixelOffset + l.stride * std::uint64_t(stored);
        std::uint8_t *row = out.ScanLine(y);
        if (l.bpp <= 8 || l.bpp == 24) {
            // The in-memory row is the stored row without its padding.
            std::memcpy(row, in, rowBytes);
        } else if (plain32) {
            narrowPlain32(in, row, width);
        } else {
            const std::size_t step = l.bpp / 8;
            for (std::size_t x = 0; x < width; ++x, in += step, row += 3) {
                const std::uint32_t p = step == 2 ? get16(in) : get32(in);
                row[0] = blue(p);
                row[1] = green(p);
                row[2] = red(p);
            }
        }
    }
}

// Where run-length decoding takes its codes from. first() gives the bytes at hand; refill(rest, n),
// called when fewer than `n` of them are left, gives back the `rest` not taken yet followed by
// as many more as there are, and throws ReadError when that is still fewer than `n`: the data
// ended before the piece did.
struct CodeSpan
{
    const std::uint8_t *p;
    const std::uint8_t *end;
};

// Codes held in memory, all of them at once: there is never more.
struct HeldCodes
{
    CodeSpan span;

    CodeSpan first() const { return span; }
    [[noreturn]] static CodeSpan refill(CodeSpan, std::size_t) { throw platform::ReadError(); }
};

// Codes streamed from a regular file longer than its first read, through one window of its
// own. The window starts with what that read brought past the pixel offset, so that the file's
// block can be freed before the picture's is allocated: one large block at a time, which the
// allocator hands out again at the next load, where a block left between the two would have it
// return the memory to the system, and every load would fault all the picture's pages again. A
// refill keeps the bytes not yet taken (fewer than a piece), moves them to the window's start
// and reads the window full behind them. No more than the file's size when it was taken is
// read, as a file read whole would be.
class StreamedCodes
{
public:
    // `head` holds the file's first `have` bytes (at most a window); the codes start at `start`,
    // and the file had `size` bytes when its size was taken (have <= size).
    StreamedCodes(platform::FileReader &reader, const std::uint8_t *head, std::size_t have,
                  std::uint64_t start, std::uint64_t size)
        : m_reader(reader)
        , m_left(size - have)
    {
        if (start < have) {
            m_filled = have - std::size_t(start);
            std::memcpy(m_window.data(), head + start, m_filled);
        }
        // Bytes between the first read and the pixel offset are read and dropped.
        for (std::uint64_t gap = start > have ? start - have : 0; gap > 0 && m_left > 0;)
            gap -= readMore(0, gap);
    }

    CodeSpan first() const { return {m_window.data(), m_window.data() + m_filled}; }

    CodeSpan refill(CodeSpan rest, std::size_t n)
    {
        const auto kept = std::size_t(rest.end - rest.p);
        std::memmove(m_window.data(), rest.p, kept);
        m_filled = kept + readMore(kept, m_window.size() - kept);
        if (m_filled < n)
            throw platform::ReadError();
        return first();
    }

private:
    // Reads up to `want` bytes, no more than the file had, to `at` in the window; a short read
    // is the end of the file, which may have shrunk since its size was taken.
    std::size_t readMore(std::size_t at, std::uint64_t want)
    {
        const auto count
            = std::size_t(std::min({want, m_left, std::uint64_t(m_window.size() - at)}));
        const std::size_t got = m_reader.read(m_window.data() + at, count);
        m_left = got < count ? 0 : m_left - got;
        return got;
    }

    platform::FileReader &m_reader;
    std::uint64_t m_left; // bytes of the file not read yet
    std::size_t m_filled = 0; // bytes of the window read
    std::array<std::uint8_t, WindowBytes> m_window; // left uninitialised
};

// Run-length decoding. The cursor may wander outside the picture (a delta or a run past an
// edge); pixels that land there are dropped. Decoding ends at the end-of-bitmap code, or once
// the cursor has passed the last row, since no later code can place a pixel. Data that ends
// before either is a stream that ended early. `codes` gives the bytes from the pixel offset on
// (HeldCodes or StreamedCodes); `out` is zeroed.
template<typename Codes> void decodeRle(const Layout &l, Codes &codes, TBitmap &out)
{
    CodeSpan at = codes.first();
    const bool four = l.compression == BiRle4;
    const std::int64_t width = l.width, height = l.height;
    std::int64_t x = 0, y = 0; // y counts rows from the bottom, as the data does
    std::uint8_t *row = out.ScanLine(l.height - 1);

    // `at` is a local copy, refilled by value, so that the rows' byte stores cannot be taken to
    // change it and it stays in registers.
    auto take = [&](std::size_t n) {
        if (std::size_t(at.end - at.p) < n)
            at = codes.refill(at, n);
        const std::uint8_t *piece = at.p;
        at.p += n;
        return piece;
    };
    auto moveTo = [&](std::int64_t nx, std::int64_t ny) {
        x = nx;
        y = ny;
        row = y < height ? out.ScanLine(int(height - 1 - y)) : nullptr;
    };
    // The cursor only moves on, so each pixel is set at most once and a byte's right pixel
    // never before its left one: the left one can be stored over the whole byte, which is
    // still zero, without reading it first.
    auto put = [&](unsigned index) {
        if (row && x < width) {
            if (four) {
                std::uint8_t &b = row[x >> 1];
                b = (x & 1) ? std::uint8_t(b | index) : std::uint8_t(index << 4);
            } else {
                row[x] = std::uint8_t(index);
            }
        }
        ++x;
    };

    for (;;) {
        const std::uint8_t *code = take(2);
        const unsigned count = code[0], value = code[1];
        if (count > 0) {
            // Only the part of a run that lands in the picture costs any work: a file of runs
            // placed outside it must not take 255 steps for every two bytes it holds.
            if (row && x < width) {
                const auto n = std::min<std::int64_t>(count, width - x);
                if (four) {
                    const std::int64_t start = x;
                    for (unsigned i = 0; i < unsigned(n); ++i)
                        put((i & 1) ? value & 0xF : value >> 4);
                    x = start;
                } else {
                    std::memset(row + x, int(value), std::size_t(n));
                }
            }
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            moveTo(0, y + 1);
            if (y >= height)
                return; // the rows are done: no later code can place a pixel
            break;
        case 1: // end of bitmap
            return;
        case 2: { // delta
            const std::uint8_t *d = take(2);
            moveTo(x + d[0], y + d[1]);
            if (y >= height)
                return;
            break;
        }
        default: { // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::uint8_t *in = take((bytes + 1) & ~std::size_t(1));
            if (four) {
                for (unsigned i = 0; i < value; ++i)
                    put((i & 1) ? in[i / 2] & 0xF : in[i / 2] >> 4);
                break;
            }
            // 8-bit pixels are stored as they come: the part that lands in the picture at once.
            if (row && x < width)
                std::memcpy(row + x, in, std::size_t(std::min<std::int64_t>(value, width - x)));
            x += value;
        }
        }
    }
}

using PixelBuffer = TBitmap::PixelBuffer;

// Uncompressed 1-, 4-, 8- and 24-bit rows are already the in-memory layout, padding aside.
bool rowsAsStored(const Layout &l)
{
    return l.compression == BiRgb && (l.bpp <= 8 || l.bpp == 24);
}

// Rows that can stay in the block the file was read into: those, and 32-bit rows, which narrow
// to three bytes a pixel where they lie (each pixel is read before its bytes are overwritten).
bool rowsStayInPlace(const Layout &l)
{
    return rowsAsStored(l) || l.bpp == 32;
}

} // namespace

struct BmpDecoderAccess
{
    // Run-length rows of a pipe's input or of handed-over bytes go into the block the codes were
    // read into, after the codes: one block for the load and for the picture. Codes and picture are
    // often of about the same size, and two such blocks freed one after the other make the
    // allocator hand the memory back to the system each time, so that every later load faults all
    // its pages again.
    static TBitmap decodeRleAfterCodes(const Layout &l, PixelBuffer &&bytes)
    {
        const std::size_t codes = bytes.size();
        const std::size_t rowBytes = (std::size_t(l.width) * std::size_t(l.bpp) + 7) / 8;
        const std::size_t pixels = rowBytes * std::size_t(l.height);
        bytes.resize(codes + pixels);
        // Pixels that no code sets stay index 0.
        std::memset(bytes.data() + codes, 0, pixels);
        HeldCodes held {{bytes.data() + l.pixelOffset, bytes.data() + l.dataEnd}};
        TBitmap out(l.width, l.height, l.bpp, l.table, std::move(bytes), codes,
                    static_cast<std::ptrdiff_t>(rowBytes));
        decodeRle(l, held, out);
        return out;
    }

    // The rows copied out of `data` or decoded from it into a block of the bitmap's own.
    static TBitmap decode(const Layout &l, const std::uint8_t *data)
    {
        if (l.compression == BiRle8 || l.compression == BiRle4) {
            // Pixels that no code sets stay index 0.
            TBitmap out(l.width, l.height, l.bpp, l.table);
            HeldCodes held {{data + l.pixelOffset, data + l.dataEnd}};
            decodeRle(l, held, out);
            return out;
        }
        // Every byte of every row is written below.
        TBitmap out(l.width, l.height, l.bpp, l.table, TBitmap::NoInit {});
        decodeUncompressed(l, data, out);
        return out;
    }

    // A regular file goes into one block of its size, left uninitialised, whose pages cost nothing
    // until they are written. The first read takes one window's worth, which holds the headers.
    // Uncompressed rows: the rest of the file is read behind it and the block is taken over as by
    // adopt(). Run-length codes of a longer file: streamed from the file through one window, the
    // block freed before the picture's is allocated (zeroed), so that a load touches the picture
    // and the window; those of a file the first read brought whole decode from the block. A file
    // that turns out shorter than its size is read as the bytes it has.
    static TBitmap readRegular(platform::FileReader &reader)
    {
        const std::uint64_t size = reader.size();
        if (size > std::uint64_t(BmpLimits::MaxFileBytes))
            throw platform::InvalidGraphic();
        PixelBuffer bytes(std::size_t(size), false);
        const std::size_t head = std::min(bytes.size(), WindowBytes);
        std::size_t have = reader.read(bytes.data(), head);
        if (have == head) {
            const Layout l = parseHeaders(bytes.data(), size);
            const bool rle = l.compression == BiRle8 || l.compression == BiRle4;
            if (rle && have == size)
                return decode(l, bytes.data());
            if (rle) {
                StreamedCodes codes(reader, bytes.data(), have, l.pixelOffset, size);
                bytes = PixelBuffer();
                // Pixels that no code sets stay index 0.
                TBitmap out(l.width, l.height, l.bpp, l.table);
                decodeRle(l, codes, out);
                return out;
            }
            have += reader.read(bytes.data() + have, bytes.size() - have);
            if (have == bytes.size())
                return adopt(l, std::move(bytes));
        }
        bytes.resize(have); // the file shrank since its size was taken
        return adopt(parseHeaders(bytes.data(), have), std::move(bytes));
    }

    // Takes over the block the file was read into: rows stored as the bitmap holds them stay
    // where they lie, 32-bit rows are narrowed where they lie; any other picture is decoded
    // into a block of its own and the file's block is freed.
    static TBitmap adopt(const Layout &l, PixelBuffer &&bytes)
    {
        if (l.compression == BiRle8 || l.compression == BiRle4)
            return decodeRleAfterCodes(l, std::move(bytes));
        if (!rowsStayInPlace(l))
            return decode(l, bytes.data());
        const std::uint8_t *data = bytes.data();
        const auto stride = static_cast<std::ptrdiff_t>(l.stride);
        std::size_t first = std::size_t(l.pixelOffset);
        if (!l.topDown)
            first += std::size_t(l.stride) * std::size_t(l.height - 1);
        TBitmap out(l.width, l.height, l.bpp, l.table, std::move(bytes), first,
                    l.topDown ? stride : -stride);
        if (!rowsAsStored(l))
            decodeUncompressed(l, data, out); // each scan line is its stored row
        return out;
    }
};

namespace {

// An allocation the picture needs and cannot have makes the file one this reader cannot take.
template<typename Load> TBitmap refusingExhaustion(Load &&load)
{
    try {
        return load();
    } catch (const std::bad_alloc &) {
        throw platform::InvalidGraphic();
    }
}

} // namespace

TBitmap decodeBmp(const std::uint8_t *data, std::size_t size)
{
    if (data == nullptr)
        size = 0;
    return refusingExhaustion([&] {
        const Layout layout = parseHeaders(data, size);
        return BmpDecoderAccess::decode(layout, data);
    });
}

TBitmap decodeBmp(TBitmap::PixelBuffer &&bytes)
{
    return refusingExhaustion([&] {
        const Layout layout = parseHeaders(bytes.data(), bytes.size());
        return BmpDecoderAccess::adopt(layout, std::move(bytes));
    });
}

TBitmap readBmpFile(const std::string &path)
{
    platform::FileReader reader(path);
    return refusingExhaustion([&] {
        if (reader.regular())
            return BmpDecoderAccess::readRegular(reader);
        // An input with no size to trust (a pipe, a device, standard input): read to its end.
        std::optional<std::vector<std::uint8_t>> bytes
            = platform::readToEnd(reader, std::uint64_t(BmpLimits::MaxFileBytes));
        if (!bytes)
            throw platform::InvalidGraphic();
        return decodeBmp(PixelBuffer(std::move(*bytes)));
    });
}

void TBitmap::LoadFromFile(const std::string &path)
{
    *this = readBmpFile(path);
}

void TBitmap::LoadFromMemory(const std::uint8_t *data, std::size_t size)
{
    *this = decodeBmp(data, size);
}

void TBitmap::LoadFromMemory(std::vector<std::uint8_t> &&data)
{
    *this = refusingExhaustion([&] {
        const Layout layout = parseHeaders(data.data(), data.size());
        if (rowsStayInPlace(layout))
            return BmpDecoderAccess::adopt(layout, PixelBuffer(std::move(data)));
        TBitmap decoded = BmpDecoderAccess::decode(layout, data.data());
        std::vector<std::uint8_t>().swap(data);
        return decoded;
    });
}

} // namespace image
