#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/bitmap.h"

namespace image {

// The BMP reader. It is the one part of this program that parses files made elsewhere, so every
// field is checked before it is used, nothing is read or written outside a buffer, and the size
// of what is allocated is bounded before anything is allocated.
//
// Read: the 12-byte core header, the OS/2 2.x headers (16 to 64 bytes), and the 40, 52, 56, 108
// and 124-byte Windows headers; 1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB, BI_RLE8, BI_RLE4,
// BI_BITFIELDS and BI_ALPHABITFIELDS; rows bottom-up or top-down.
//
// Failures:
// - InvalidGraphic ("Bitmap image is not valid"): not a BMP this reader supports, or impossible
//   header fields, or a picture beyond the limits below.
// - ReadError ("Stream read error"): the data ends before its headers, colour table or pixel
//   data are complete. For RLE pictures that includes data ending before its end-of-bitmap code
//   while rows remain.
//
// Decisions where files disagree with the format:
// - Colour tables: biClrUsed entries (0 meaning 2^bpp), of which at most 2^bpp are kept and only
//   those that lie before the pixel data; indices beyond the table read as black.
// - Uncompressed rows must lie wholly inside the data, padding included.
// - RLE: pixels that a code would place outside the picture are dropped; pixels that no code
//   sets keep index 0. Decoding ends at the end-of-bitmap code or as soon as line ends or
//   deltas have moved past the last row, however many bytes come before or after: a complete
//   file with redundant line ends loads. The work is bounded by the rows (each line end moves
//   one row on) and by the data's size (a code that lands nowhere costs one step).
// - biSizeImage and bfSize are not trusted and not used.
//
// Memory: an uncompressed 1-, 4-, 8-, 24- or 32-bit picture read from a file keeps its rows in
// the one block the file was read into (the file's size and no more; 32-bit rows are narrowed
// to three bytes a pixel where they lie); a 16-bit picture is decoded into one block of its own
// while the file's block is held. A run-length picture is decoded into one zeroed block of its
// own: from a regular file longer than WindowBytes, while its codes stream from the file through
// one window, the file's block freed first, so that the load touches the picture and the window;
// from a shorter one, from the block it was read into. Read from a pipe or given to decodeBmp as
// a PixelBuffer, it is decoded into the block the codes are held in, grown past them. An
// allocation that is refused makes the file InvalidGraphic.
struct BmpLimits
{
    static constexpr std::int64_t MaxSide = 32768;
    static constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;
    // The largest input read: the largest picture's rows (MaxPixels at 32 bits) with room for
    // headers, colour table and what files keep between them. A longer input is InvalidGraphic.
    static constexpr std::int64_t MaxFileBytes = MaxPixels * 4 + (std::int64_t(1) << 24);
    // What is read of a regular file first, which holds every header and colour table, and the
    // window a longer file's run-length codes are streamed through (on the stack). Fuzzing builds
    // make it small, so that their short inputs cross windows too.
#ifdef TOVRIK_BMP_WINDOW_BYTES
    static constexpr std::size_t WindowBytes = TOVRIK_BMP_WINDOW_BYTES;
#else
    static constexpr std::size_t WindowBytes = 64 * 1024;
#endif
};

// Decodes a whole BMP file held in memory; the bitmap gets rows of its own.
TBitmap decodeBmp(const std::uint8_t *data, std::size_t size);

// Decodes a whole BMP file held in `bytes`, which the bitmap takes over where its rows can stay
// as stored.
TBitmap decodeBmp(TBitmap::PixelBuffer &&bytes);

// Reads a BMP file: FileOpenError when it cannot be opened, otherwise as decodeBmp. A regular file
// goes into one block of its size, read as two pieces (its first window, then the rest), except
// for run-length codes, which are read a window at a time; a pipe, a device or standard input
// is read into one block to its end, as none of them has a size to trust. Either is refused as
// InvalidGraphic beyond MaxFileBytes.
TBitmap readBmpFile(const std::string &path);

} // namespace image
