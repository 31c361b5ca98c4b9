#include "picture.h"

#include "pngreader.h"

#include "platform/errors.h"
#include "platform/filestream.h"

#include <vector>

namespace tvk {

namespace {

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

void noteTransparency(const PngPicture &png, const std::string &path, std::ostream &err)
{
    if (png.transparent)
        err << "tvk: " << path
            << ": the picture has pixels that are not opaque; the toolbar has no "
               "transparency, so they keep their colours\n";
}

} // namespace

bool isPictureFile(const std::string &path)
{
    return pictureKind(path) != PictureKind::Other;
}

platform::TBitmap readPicture(const std::string &path, std::ostream &err)
{
    platform::FileReader reader(path);
    if (reader.regular()) {
        // Told apart by the first bytes, then read by the picture's own reader, which for a BMP
        // reads only what the picture needs.
        std::uint8_t start[PngSignatureSize] = {};
        if (kindOf(start, reader.read(start, sizeof start)) == PictureKind::Png) {
            PngPicture png = readPngFile(path);
            noteTransparency(png, path, err);
            return std::move(png.bitmap);
        }
        platform::TBitmap picture;
        picture.LoadFromFile(path);
        return picture;
    }
    // A pipe or standard input is read once: all of it, then told apart.
    const std::vector<std::uint8_t> bytes = readAllBytes(reader, MaxStreamedPictureBytes);
    if (hasPngSignature(bytes.data(), bytes.size())) {
        PngPicture png = decodePng(bytes.data(), bytes.size());
        noteTransparency(png, path, err);
        return std::move(png.bitmap);
    }
    platform::TBitmap picture;
    picture.LoadFromMemory(bytes.data(), bytes.size());
    return picture;
}

} // namespace tvk
