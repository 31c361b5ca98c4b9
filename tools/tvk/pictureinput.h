#pragma once

#include "image/bitmap.h"
#include "keymap/keymap.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Pictures as the commands read them: image/picture.h's readers, with what tvk tells the user
// about a picture on `err`.
namespace tvk {

// Reads a BMP or PNG picture ("-": standard input) as image::readPicture does; a PNG with
// pixels that are not opaque is read all the same, with a note on `err` that the toolbar has no
// transparency.
image::TBitmap readPicture(const std::string &path, std::ostream &err);

// The same for the whole content of `path`, read already.
image::TBitmap decodePicture(std::vector<std::uint8_t> &&bytes, const std::string &path,
                             std::ostream &err);

// The editor's warnings when it loads a picture that is not 320 wide or is taller than 120 rows,
// on `err`, naming the picture's file; they do not fail a command.
void warnAboutSize(const image::TBitmap &picture, const std::string &path, std::ostream &err);

// The picture at `path` and the key map at `mapPath` (all None without one), read as the editor
// loads them: its warnings about the picture's size go to `err`. Throws CommandError for a
// picture without rows.
struct PictureAndMap
{
    image::TBitmap picture;
    keymap::KeyMapCells map {};
    int rows = 0; // the toolbar rows the picture gives
};
PictureAndMap readPictureAndMap(const std::string &path, const std::optional<std::string> &mapPath,
                                std::ostream &err);
// The same for a picture read already (from a pipe, whose bytes told what it holds).
PictureAndMap withMap(image::TBitmap picture, const std::string &path,
                      const std::optional<std::string> &mapPath, std::ostream &err);

} // namespace tvk
