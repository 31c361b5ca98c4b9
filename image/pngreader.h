#pragma once

#include "image/pngsignature.h"

#include "image/bitmap.h"
#include "platform/filestream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The PNG reader: artists export PNG, the toolbar format wants a picture, so tvk reads PNG
// wherever it reads a BMP. Decoding is libspng's; this side bounds what it may allocate and
// turns every outcome into the BMP reader's failures.
//
// Read: grey, grey + alpha, RGB, RGBA and palette pictures of every bit depth PNG allows
// (1 to 16 bits a channel), interlaced or not. Samples of fewer than 8 bits are widened as PNG
// prescribes (a 1-bit white is 255), 16-bit samples keep their top 8 bits, palette pictures
// take their palette's colours (an index beyond the palette reads as black, as in the BMP
// reader). Alpha (and tRNS transparency) is not applied: a pixel keeps its
// colour whatever its opacity, and `transparent` tells that some pixel was not opaque. Gamma,
// colour profiles and significant-bit chunks are not applied either.
//
// Failures, as the BMP reader's:
// - InvalidGraphic ("Bitmap image is not valid"): not a PNG, a damaged one (bad header, bad
//   checksum, bad compressed data, chunks out of order), or a picture beyond
//   the limits of the BMP reader (BmpLimits: each side at most 32,768, at most 2^28 pixels),
//   which are checked from the header before the picture is allocated.
// - ReadError ("Stream read error"): the data ends before the picture is complete: the file
//   before its end chunk, or the compressed rows before the last row.
namespace image {

struct PngPicture
{
    image::TBitmap bitmap; // 24 bits per pixel, Width() x Height() of the PNG
    bool transparent = false; // some pixel is not fully opaque
};

struct PngOptions
{
    // Checksums guard against damaged files; a fuzzer turns them off to reach deeper.
    bool verifyChecksums = true;
};

// Decodes a whole PNG file held in memory.
PngPicture decodePng(const std::uint8_t *data, std::size_t size, PngOptions options = {});

// Reads a PNG file ("-": standard input): FileOpenError when it cannot be opened,
// InvalidGraphic for one beyond MaxPngFileBytes, otherwise as decodePng.
constexpr std::uint64_t MaxPngFileBytes = std::uint64_t(1) << 30;
PngPicture readPngFile(const std::string &path);

} // namespace image
