// build: the toolbar file of a picture and a key map, as the editor's Save Toolbar writes it.
#include "commands.h"
#include "messages.h"
#include "pictureinput.h"

#include "keymap/mapcheck.h"
#include "keymap/toolbarfile.h"
#include "platform/filestream.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tvk {

namespace {

// Joins a picture and an optional key map into one toolbar file. The setup binds the command
// line's words to an Options that the returned run shares, so the run starts from fields already
// filled. It reads both inputs first, warns about bound cells the picture does not cover, and
// writes last. An input that cannot be read therefore ends the command by an exception before the
// output is touched.
const char *const Help
    = "usage: tvk build PICTURE [-m KEYS.map] -o OUT.tvk\n"
      "\n"
      "Writes the toolbar file for the picture and the key map, byte for byte as the\n"
      "editor's Save Toolbar writes it. The picture is a BMP or a PNG file (told by its\n"
      "content); a PNG gives the same file as the BMP of the same pixels, its\n"
      "transparency ignored. KEYS.map must be a map file of exactly 38,400 bytes;\n"
      "without -m every cell is None. A picture taller than 120 rows gives its first\n"
      "120 rows. The editor's warnings \"Bitmap Width <> 320!\" and\n"
      "\"Bitmap Height > 120!\" go to standard error and do not fail the command, as\n"
      "does a line on the keys the map binds where the picture does not reach.\n"
      "\n"
      "  -m KEYS.map   the key map (default: all None)\n"
      "  -o OUT.tvk    the toolbar file to write; replaced only by a complete new\n"
      "                file; - writes it to standard output\n"
      "PICTURE or KEYS.map may be -, standard input.\n";

struct Options
{
    std::string picture;
    std::optional<std::string> map;
    std::string output;
};

void setup(CommandLine &line, Options &options)
{
    line.argument("PICTURE", options.picture);
    line.input("-m", "KEYS.map", options.map);
    // Being required, the output is a plain string that run uses without testing for its absence.
    line.output("-o", "OUT.tvk", options.output).required();
}

int run(const Options &options, std::ostream &, std::ostream &err)
{
    const PictureAndMap input = readPictureAndMap(options.picture, options.map, err);
    // Keys the map binds where the picture does not reach, in one line; the file is written
    // all the same, as the editor writes it.
    const int columns = std::min(input.picture.Width(), keymap::MapWidth);
    // The width is capped because the map has no cells past column 319: a picture 400 wide gives
    // 320 columns and none outside at the right, one 300 wide leaves columns 300 to 319 outside.
    const std::string outside = keymap::cellsOutsideText(
        keymap::cellsOutside(input.map, columns, input.rows), columns, input.rows);
    // Testing the option also guards the dereference below, since without -m there is no map name
    // to print.
    if (options.map && !outside.empty())
        err << "tvk: " << displayName(platform::inputName(*options.map)) << ": " << outside << '\n';
    keymap::writeToolbarFile(options.output, input.rows, input.picture, input.map);
    return 0;
}

} // namespace

const Command BuildCommand = {
    .name = "build",
    .summary = "make a toolbar file from a picture and a map",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
