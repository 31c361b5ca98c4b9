/*
 * Loads a toolbar picture, alone or with a key map, and tells the user on `err` what is unusual
 * about it. Both readers pass the decoded picture through one helper, which prints the
 * transparency note and keeps only the bitmap. withMap then adds the size warnings, the map cells
 * and the row count.
 */
#include "pictureinput.h"

#include "cli.h"
#include "messages.h"

#include "image/picture.h"
#include "keymap/keymap.h"
#include "keymap/toolbarfile.h"
#include "keymap/toolbarreader.h"

#include <utility>

namespace tvk {

namespace {

image::TBitmap noted(image::Picture picture, const std::string &path, std::ostream &err)
{
    if (picture.transparent)
        err << "tvk: " << inputName(path)
            << ": the picture has pixels that are not opaque; the toolbar has no "
               "transparency, so they keep their colours\n";
    // A member of a parameter is not moved implicitly on return, so without std::move the pixels
    // would be copied.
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
    // The width must match exactly, the height only has a ceiling: 320 x 40 passes silently, 300 x
    // 130 gets both warnings.
    if (picture.Width() != keymap::MapWidth)
        err << "tvk: " << inputName(path) << ": Bitmap Width <> 320!\n";
    if (picture.Height() > keymap::MapHeight)
        err << "tvk: " << inputName(path) << ": Bitmap Height > 120!\n";
}

PictureAndMap readPictureAndMap(const std::string &path, const std::optional<std::string> &mapPath,
                                std::ostream &err)
{
    return withMap(readPicture(path, err), path, mapPath, err);
}

PictureAndMap withMap(image::TBitmap picture, const std::string &path,
                      const std::optional<std::string> &mapPath, std::ostream &err)
{
    PictureAndMap input;
    input.picture = std::move(picture);
    // The editor warns when the picture is loaded, and saves it all the same.
    warnAboutSize(input.picture, path, err);

    // Without a path the map keeps its value-initialised cells, all None.
    if (mapPath)
        keymap::readKeyMapFile(*mapPath, input.map);

    input.rows = keymap::toolbarRows(input.picture.Height());
    if (input.rows == 0)
        throw CommandError(path + ": the picture has no rows");
    return input;
}

} // namespace tvk
