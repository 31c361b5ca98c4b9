#include "picture.h"

#include "pngreader.h"

#include "platform/filestream.h"

namespace tvk {

namespace {

enum class PictureKind { Bmp, Png, Other };

PictureKind pictureKind(const std::string &path)
{
    platform::FileReader reader(path);
    std::uint8_t start[PngSignatureSize] = {};
    const std::size_t count = reader.read(start, sizeof start);
    if (hasPngSignature(start, count))
        return PictureKind::Png;
    if (count >= 2 && start[0] == 'B' && start[1] == 'M')
        return PictureKind::Bmp;
    return PictureKind::Other;
}

} // namespace

bool isPictureFile(const std::string &path)
{
    return pictureKind(path) != PictureKind::Other;
}

platform::TBitmap readPicture(const std::string &path, std::ostream &err)
{
    if (pictureKind(path) == PictureKind::Png) {
        PngPicture png = readPngFile(path);
        if (png.transparent)
            err << "tvk: " << path
                << ": the picture has pixels that are not opaque; the toolbar has no "
                   "transparency, so they keep their colours\n";
        return std::move(png.bitmap);
    }
    platform::TBitmap picture;
    picture.LoadFromFile(path);
    return picture;
}

} // namespace tvk
