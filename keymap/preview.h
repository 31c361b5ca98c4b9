#pragma once

#include "keymap/keymap.h"
#include "keymap/toolbarreader.h"

#include "image/bitmap.h"
#include "image/pngwriter.h"

#include <cstdint>
#include <vector>

// The key zones drawn over the toolbar picture, for a reviewer's eyes: the picture enlarged,
// every key zone tinted in its key's colour and outlined, locked zones hatched, the key's name
// inside the zone where it fits, and a legend of the keys beneath.
namespace keymap {

constexpr int MaxPreviewScale = 16;

// What a preview shows: the toolbar's rows of pixels and their key cells.
struct PreviewSource
{
    int rows = 0;
    std::vector<std::uint32_t> colors; // 0xRRGGBB, 320 a row
    KeyMapCells cells {};
};

// A picture with its map, as the toolbar would show it: white beyond a narrow picture's right
// edge.
PreviewSource previewOfPicture(const image::TBitmap &picture, const KeyMapCells &cells, int rows);
PreviewSource previewOfToolbar(const KeyFile &file);

// The preview at `scale` image pixels a toolbar pixel, 1 to MaxPreviewScale.
image::RgbImage renderPreview(const PreviewSource &source, int scale);

} // namespace keymap
