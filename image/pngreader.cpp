#include "image/pngreader.h"

#include "image/bmpreader.h"
#include "platform/errors.h"
#include "platform/filestream.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace image {

namespace {

// Ancillary chunks (texts, profiles, Exif) are kept in memory while a picture is read; a
// toolbar picture needs few of them.
constexpr std::size_t MaxChunkBytes = std::size_t(64) << 20;
constexpr std::size_t MaxCachedChunkBytes = std::size_t(64) << 20;

struct FreeContext
{
    void operator()(spng_ctx *ctx) const noexcept { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, FreeContext>;

// libspng's errors for data that stopped too early (the file, or the compressed rows within
// it) are the BMP reader's "Stream read error"; every other one means the file is not a
// picture we read.
[[noreturn]] void fail(int error)
{
    if (error == SPNG_IO_EOF || error == SPNG_EOF || error == SPNG_EIDAT_TOO_SHORT)
        throw platform::ReadError();
    throw platform::InvalidGraphic();
}

void check(int error)
{
    if (error != 0)
        fail(error);
}

// Where the pixels of each Adam7 pass lie in a row: the first column and the step.
constexpr int PassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int PassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

std::uint32_t bigEndian32(const std::uint8_t *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | p[3];
}

// A complete file ends with the whole end chunk. libspng stops reading once it has the
// picture and may not look at all of the end chunk, so the chunks are walked here.
void requireEndChunk(const std::uint8_t *data, std::size_t size)
{
    std::size_t at = PngSignatureSize;
    while (size - at >= 12) {
        const std::uint64_t length = bigEndian32(data + at);
        const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        if (length > size - at - 12)
            break;
        if (end)
            return;
        at += std::size_t(length) + 12;
    }
    throw platform::ReadError();
}

} // namespace

PngPicture decodePng(const std::uint8_t *data, std::size_t size, PngOptions options)
{
    if (!hasPngSignature(data, size)) {
        // The start of a signature is a PNG that ends too early.
        if (size < PngSignatureSize && (size == 0 || std::memcmp(data, PngSignature, size) == 0))
            throw platform::ReadError();
        throw platform::InvalidGraphic();
    }

    Context ctx(spng_ctx_new(options.verifyChecksums ? 0 : SPNG_CTX_IGNORE_ADLER32));
    if (!ctx)
        throw std::bad_alloc();
    const auto maxSide = std::uint32_t(image::BmpLimits::MaxSide);
    check(spng_set_image_limits(ctx.get(), maxSide, maxSide));
    check(spng_set_chunk_limits(ctx.get(), MaxChunkBytes, MaxCachedChunkBytes));
    if (!options.verifyChecksums)
        check(spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE));
    check(spng_set_png_buffer(ctx.get(), data, size));

    spng_ihdr header {};
    check(spng_get_ihdr(ctx.get(), &header));
    const std::int64_t width = header.width, height = header.height;
    if (width < 1 || height < 1 || width > image::BmpLimits::MaxSide
        || height > image::BmpLimits::MaxSide || width * height > image::BmpLimits::MaxPixels)
        throw platform::InvalidGraphic();

    // Rows are decoded one at a time into a row buffer and copied straight into the bitmap, so
    // that no second copy of the whole picture is ever held. 16-bit samples are decoded as
    // they are and cut to their top byte here.
    const bool wide = header.bit_depth == 16;
    const int format = wide ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    check(spng_decode_image(ctx.get(), nullptr, 0, format,
                            SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
    const std::size_t sampleBytes = wide ? 2 : 1;
    std::vector<std::uint8_t> row(std::size_t(width) * 4 * sampleBytes);

    PngPicture picture;
    image::TBitmap bitmap(int(width), int(height), 24);
    const bool interlaced = header.interlace_method != 0;
    int status = 0;
    for (;;) {
        spng_row_info info {};
        status = spng_get_row_info(ctx.get(), &info);
        if (status != 0)
            break;
        status = spng_decode_row(ctx.get(), row.data(), row.size());
        if (status != 0 && status != SPNG_EOI)
            break;
        if (info.row_num >= std::uint32_t(height))
            throw platform::InvalidGraphic();
        const int pass = interlaced ? std::clamp(info.pass, 0, 6) : 6;
        std::uint8_t *out = bitmap.ScanLine(int(info.row_num));
        for (std::int64_t x = PassFirstColumn[pass]; x < width; x += PassColumnStep[pass]) {
            // RGBA, host-endian samples for 16 bits: the top byte is the value shifted down.
            const std::uint8_t *p = row.data() + std::size_t(x) * 4 * sampleBytes;
            std::uint8_t rgba[4];
            for (int c = 0; c < 4; ++c) {
                if (wide) {
                    std::uint16_t sample;
                    std::memcpy(&sample, p + 2 * c, 2);
                    rgba[c] = std::uint8_t(sample >> 8);
                } else {
                    rgba[c] = p[c];
                }
            }
            const bool opaque = wide ? (p[6] == 0xFF && p[7] == 0xFF) : rgba[3] == 0xFF;
            picture.transparent = picture.transparent || !opaque;
            std::uint8_t *bgr = out + std::size_t(x) * 3;
            bgr[0] = rgba[2];
            bgr[1] = rgba[1];
            bgr[2] = rgba[0];
        }
        if (status == SPNG_EOI)
            break;
    }
    if (status != SPNG_EOI)
        fail(status);
    // The chunks after the picture, up to the end marker, belong to a complete file too.
    check(spng_decode_chunks(ctx.get()));
    requireEndChunk(data, size);
    picture.bitmap = std::move(bitmap);
    return picture;
}

PngPicture readPngFile(const std::string &path)
{
    platform::FileReader reader(path);
    const std::optional<std::vector<std::uint8_t>> bytes
        = platform::readToEnd(reader, MaxPngFileBytes);
    if (!bytes)
        throw platform::InvalidGraphic();
    return decodePng(bytes->data(), bytes->size());
}

} // namespace image
