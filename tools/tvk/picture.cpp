#include "picture.h"

#include "cli.h"
#if TOVRIK_TVK_PNG
#include "pngreader.h"
#endif

#include "platform/errors.h"
#include "platform/filestream.h"

#include <algorithm>
#include <vector>

namespace tvk {

namespace {

#if !TOVRIK_TVK_PNG
// Built without the PNG reader: a PNG is recognised, to say so, and refused.
constexpr std::size_t PngSignatureSize = 8;
bool hasPngSignature(const std::uint8_t *data, std::size_t size)
{
    static constexpr std::uint8_t signature[PngSignatureSize]
        = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= PngSignatureSize && std::equal(signature, signature + PngSignatureSize, data);
}

[[noreturn]] void refusePng(const std::string &path)
{
    throw CommandError(path + ": this tvk is built without PNG pictures; give a BMP");
}

std::vector<std::uint8_t> readAllBytes(platform::FileReader &reader, std::uint64_t maxBytes)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const std::size_t count = reader.read(buffer, sizeof buffer);
        if (count == 0)
            return bytes;
        if (bytes.size() + count > maxBytes)
            throw platform::InvalidGraphic();
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}
#endif

enum class PictureKind { Bmp, Png, Other };

PictureKind kindOf(const std::uint8_t *start, std::size_t count)
{
    if (hasPngSignature(start, count))
        return PictureKind::Png;
    if (count >= 2 && start[0] == 'B' && start[1] == 'M')
        return PictureKind::Bmp;
    return PictureKind::Other;
}

PictureKind pictureKind(const std::string &path)
{
    platform::FileReader reader(path);
    std::uint8_t start[PngSignatureSize] = {};
    return kindOf(start, reader.read(start, sizeof start));
}

// The largest BMP within the reader's limits (2^28 pixels of 32 bits) with room for its headers
// and colour table; what a pipe brings beyond that is no picture tvk reads.
constexpr std::uint64_t MaxStreamedPictureBytes = (std::uint64_t(1) << 30) + (1 << 20);

#if TOVRIK_TVK_PNG
void noteTransparency(const PngPicture &png, const std::string &path, std::ostream &err)
{
    if (png.transparent)
        err << "tvk: " << path
            << ": the picture has pixels that are not opaque; the toolbar has no "
               "transparency, so they keep their colours\n";
}

platform::TBitmap fromPng(PngPicture png, const std::string &path, std::ostream &err)
{
    noteTransparency(png, path, err);
    return std::move(png.bitmap);
}
#endif

} // namespace

bool isPictureFile(const std::string &path)
{
    return pictureKind(path) != PictureKind::Other;
}

platform::TBitmap readPicture(const std::string &path, [[maybe_unused]] std::ostream &err)
{
    platform::FileReader reader(path);
    if (reader.regular()) {
        // Told apart by the first bytes, then read by the picture's own reader, which for a BMP
        // reads only what the picture needs.
        std::uint8_t start[PngSignatureSize] = {};
        if (kindOf(start, reader.read(start, sizeof start)) == PictureKind::Png) {
#if TOVRIK_TVK_PNG
            return fromPng(readPngFile(path), path, err);
#else
            refusePng(path);
#endif
        }
        platform::TBitmap picture;
        picture.LoadFromFile(path);
        return picture;
    }
    // A pipe or standard input is read once: all of it, then told apart.
    const std::vector<std::uint8_t> bytes = readAllBytes(reader, MaxStreamedPictureBytes);
    if (hasPngSignature(bytes.data(), bytes.size())) {
#if TOVRIK_TVK_PNG
        return fromPng(decodePng(bytes.data(), bytes.size()), path, err);
#else
        refusePng(path);
#endif
    }
    platform::TBitmap picture;
    picture.LoadFromMemory(bytes.data(), bytes.size());
    return picture;
}

} // namespace tvk
