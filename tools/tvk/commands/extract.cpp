// extract: a toolbar file turned back into the picture and the key map the editor opens.
#include "commands.h"

#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "keymap/toolbarreader.h"
#include "platform/filestream.h"

#include <optional>
#include <string>
#include <vector>

namespace tvk {

namespace {

// Splits a toolbar file into a BMP picture, a key map or both. The run reads and checks the
// toolbar, builds the picture's bytes in memory if asked for, and gathers the wanted outputs in a
// list. One call then writes the list, so nothing is replaced until all the contents are ready.
const char *const Help
    = "usage: tvk extract TOOLBAR.tvk [-p PICTURE.bmp] [-m KEYS.map]\n"
      "\n"
      "Turns a toolbar file back into files the editor opens: the picture as a 24-bit\n"
      "BMP of 320 x H pixels whose colours are the file's RGB565 values widened by\n"
      "repeating their top bits, and the map as a 38400-byte map file holding the\n"
      "file's H rows of key cells and None below. tvk build of the two gives back the\n"
      "same toolbar file. A file whose size is not 4 + 960 * H for its height field H\n"
      "(1 to 120) is refused. Both outputs are replaced, or neither.\n"
      "\n"
      "  -p PICTURE.bmp   where to write the picture\n"
      "  -m KEYS.map      where to write the map\n"
      "At least one of them is needed; one of them may be -, standard output.\n"
      "TOOLBAR.tvk may be -, standard input.\n";

struct Options
{
    std::string toolbar;
    std::optional<std::string> picture;
    std::optional<std::string> map;
};

void setup(CommandLine &line, Options &options)
{
    line.argument("TOOLBAR.tvk", options.toolbar);
    // The returned handles let the rule below name both options; either may be absent, but not
    // both.
    const auto picture = line.output("-p", "PICTURE.bmp", options.picture);
    const auto map = line.output("-m", "KEYS.map", options.map);
    line.requireOneOf({picture, map},
                      "nothing to extract: give -p PICTURE.bmp, -m KEYS.map or both");
}

int run(const Options &options, std::ostream &, std::ostream &)
{
    const keymap::KeyFile toolbar = keymap::readToolbarFile(options.toolbar);

    // Declared outside the block because the output list points into these bytes until the files
    // are written.
    std::vector<std::uint8_t> pictureBytes;
    if (options.picture) {
        // As tall as the toolbar's own height rather than the full 120 rows, so building from it
        // gives that height again.
        image::TBitmap picture(keymap::MapWidth, toolbar.rows, 24);
        for (int y = 0; y < toolbar.rows; ++y) {
            for (int x = 0; x < keymap::MapWidth; ++x) {
                const auto value = toolbar.pixels[std::size_t(keymap::cellIndex(x, y))];
                // Widening repeats the top bits to fill the low ones: a 5-bit red of 16, binary
                // 10000, becomes 10000100, or 132.
                picture.SetPixel(x, y, keymap::fromRgb565(value));
            }
        }
        pictureBytes = picture.SaveToMemory();
    }

    // Both files are replaced, or neither.
    std::vector<platform::OutputFile> outputs;
    if (options.picture)
        outputs.push_back({*options.picture, pictureBytes.data(), pictureBytes.size()});
    // The cells go out as they are held, with no copy; the toolbar has to outlive the write below.
    if (options.map)
        outputs.push_back({*options.map, toolbar.cells.data(), toolbar.cells.size()});
    platform::writeFilesTogether(outputs);
    return 0;
}

} // namespace

const Command ExtractCommand = {
    .name = "extract",
    .summary = "turn a toolbar file back into a picture and a map",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
