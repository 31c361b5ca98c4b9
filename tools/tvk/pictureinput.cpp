#include "pictureinput.h"

#include "messages.h"

#include "image/picture.h"
#include "keymap/keymap.h"

#include <utility>

namespace tvk {

namespace {

image::TBitmap noted(image::Picture picture, const std::string &path, std::ostream &err)
{
    if (picture.transparent)
        err << "tvk: " << inputName(path)
            << ": the picture has pixels that are not opaque; the toolbar has no "
               "transparency, so they keep their colours\n";
    return std::move(picture.bitmap);
}

} // namespace

image::TBitmap readPicture(const std::string &path, std::ostream &err)
{
    return noted(image::readPicture(path), path, err);
}

image::TBitmap decodePicture(std::vector<std::uint8_t> &&bytes, const std::string &path,
                             std::ostream &err)
{
    return noted(image::decodePicture(std::move(bytes), path), path, err);
}

void warnAboutSize(const image::TBitmap &picture, const std::string &path, std::ostream &err)
{
    if (picture.Width() != keymap::MapWidth)
        err << "tvk: " << inputName(path) << ": Bitmap Width <> 320!\n";
    if (picture.Height() > keymap::MapHeight)
        err << "tvk: " << inputName(path) << ": Bitmap Height > 120!\n";
}

} // namespace tvk
