#pragma once

#include "image/bitmap.h"

#include "platform/filestream.h"

#include <cstdint>
#include <string>
#include <vector>

// The pictures the command line reads: BMP files through the editor's own reader, and PNG
// files, told apart by their signature, never by their names.
namespace image {

struct Picture
{
    TBitmap bitmap;
    // Some pixel of a PNG is not fully opaque; its colour is kept all the same.
    bool transparent = false;
};

// Whether the file starts like a BMP ("BM") or a PNG. Throws FileOpenError. Only for a file
// that can be read again: of a pipe or standard input, what this reads is gone.
bool isPictureFile(const std::string &path);

// Whether the bytes start like a BMP or a PNG.
bool isPicture(const std::vector<std::uint8_t> &bytes);

// The first bytes of a pipe or standard input, enough to tell a picture or a toolbar file by
// them (fewer only when the input is shorter).
std::vector<std::uint8_t> readStreamStart(platform::FileReader &reader);

// The rest of a pipe or standard input after `start`, up to what the largest picture takes: a
// command that reads a picture or another kind of file from one tells them apart from the
// first bytes before it reads the rest. Throws InvalidGraphic (naming the file) when there is
// more, ReadError.
std::vector<std::uint8_t> readStreamRest(platform::FileReader &reader,
                                         std::vector<std::uint8_t> start);

// The picture that `bytes`, the whole content of `path`, hold, read as readPicture reads it. The
// bytes are taken over: a BMP's rows may stay where they lie.
Picture decodePicture(std::vector<std::uint8_t> &&bytes, const std::string &path);

// Reads a BMP or PNG picture ("-": standard input). A PNG with pixels that are not opaque is
// read all the same, and says so in `transparent`. Throws FileOpenError, InvalidGraphic or
// ReadError, each naming the file; anything that is not a PNG goes to the BMP reader and gets its
// failures. From a pipe, input that does not start as a picture does is refused after its first
// bytes.
Picture readPicture(const std::string &path);

} // namespace image
