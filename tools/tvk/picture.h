#pragma once

#include "platform/bitmap.h"

#include <ostream>
#include <string>

// The pictures tvk reads: BMP files through the editor's own reader, and PNG files, told apart
// by their signature, never by their names.
namespace tvk {

// Whether the file starts like a BMP ("BM") or a PNG. Throws FileOpenError.
bool isPictureFile(const std::string &path);

// Reads a BMP or PNG picture ("-": standard input). A tvk built without the PNG reader refuses
// a PNG with a CommandError that says so. A PNG with pixels that are not opaque is read
// all the same, with a note on `err` that the toolbar has no transparency. Throws FileOpenError,
// InvalidGraphic or ReadError; anything that is not a PNG goes to the BMP reader and gets its
// failures.
platform::TBitmap readPicture(const std::string &path, std::ostream &err);

} // namespace tvk
