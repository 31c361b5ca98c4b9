#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace image {

class TBitmap;

// Encodes a bitmap as a BMP file the way this program writes them: a 14-byte file header, a
// 40-byte BITMAPINFOHEADER, uncompressed bottom-up rows padded to 4 bytes. Indexed bitmaps (1, 4
// and 8 bits per pixel) keep their format and colour table (biClrUsed says how many entries are
// written; an empty table is written as 2^bpp black entries); every other format is written as
// 24 bits per pixel. Throws InvalidGraphic for a bitmap with no pixels.
std::vector<std::uint8_t> encodeBmp(const TBitmap &bitmap);

// How an indexed bitmap's pixels are written: kept as indices with the colour table, or as
// 24-bit colours. Every other bitmap is written with 24 bits a pixel either way.
enum class BmpPixels { AsStored, TrueColor };

// The file encodeBmp makes (with TrueColor, an indexed bitmap's colours at 24 bits a pixel),
// written row by row through a FileWriter: beside the bitmap it takes one row of memory, and
// the old file stays intact on a failed write.
void writeBmpFile(const std::string &path, const TBitmap &bitmap,
                  BmpPixels pixels = BmpPixels::AsStored);

} // namespace image
