#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TBitmap;

// Encodes a bitmap as a BMP file the way this program writes them: a 14-byte file header, a
// 40-byte BITMAPINFOHEADER, uncompressed bottom-up rows padded to 4 bytes. Indexed bitmaps (1, 4
// and 8 bits per pixel) keep their format and colour table (biClrUsed says how many entries are
// written; an empty table is written as 2^bpp black entries); every other format is written as
// 24 bits per pixel. Throws InvalidGraphic for a bitmap with no pixels.
std::vector<std::uint8_t> encodeBmp(const TBitmap &bitmap);

// encodeBmp into a file, through a FileWriter (the old file stays intact on a failed write).
void writeBmpFile(const std::string &path, const TBitmap &bitmap);

} // namespace platform
