// preview: the key zones drawn over the toolbar picture, for a reviewer's eyes.
#include "commands.h"
#include "pictureinput.h"

#include "image/picture.h"
#include "image/pngwriter.h"
#include "keymap/preview.h"
#include "keymap/toolbarreader.h"
#include "platform/filestream.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk preview TOOLBAR.tvk -o OUT.png [--scale N]\n"
      "       tvk preview PICTURE [-m KEYS.map] -o OUT.png [--scale N]\n"
      "\n"
      "Draws the toolbar picture (a toolbar file, or a BMP or PNG picture) enlarged,\n"
      "every key zone tinted in its key's colour and outlined, locked zones hatched,\n"
      "the key's name inside the zone where it fits, and a legend of the keys beneath.\n"
      "\n"
      "  -m KEYS.map   the key map to draw over a picture (default: all None)\n"
      "  -o OUT.png    the PNG file to write (-: standard output)\n"
      "  --scale N     the zoom, a whole number from 1 to 16 (default 3)\n"
      "TOOLBAR.tvk, PICTURE or KEYS.map may be -, standard input.\n";

// scale keeps its 3 unless --scale is given. An empty map means all None for a picture, and for a
// toolbar file it is the one permitted state, as such a file brings its own cells.
struct Options
{
    std::string input; // a toolbar file or a picture
    std::optional<std::string> map;
    std::string output;
    int scale = 3;
};

// The output is a plain string and not an optional one because required() refuses a command line
// without -o, so run can use it unchecked.
void setup(CommandLine &line, Options &options)
{
    line.argument("TOOLBAR.tvk", options.input);
    line.input("-m", "KEYS.map", options.map);
    line.output("-o", "OUT.png", options.output).required();
    // The third member replaces the usual wording of the error; the names in braces stand for the
    // option, its two bounds and the value that was given.
    line.option("--scale", "N", options.scale,
                {1, keymap::MaxPreviewScale,
                 "{option} takes a whole number from {lowest} to {highest}, not '{value}'"});
}

// Turns either kind of input into the one form renderPreview draws. The kind is decided by content
// and not by the file's extension: from the first bytes of a stream, or by isPictureFile for a
// regular file.
keymap::PreviewSource readSource(const Options &options, std::ostream &err)
{
    const std::string &path = options.input;
    // Called on the two toolbar paths before the rest of the file is read, so a stray -m is
    // reported ahead of any error in the toolbar itself. The picture paths do not call it, because
    // there -m is valid.
    const auto noMap = [&options] {
        if (options.map)
            throw UsageError("-m goes with a picture, not with a toolbar file");
    };
    // A pipe or standard input can be read only once: it is told apart by its first bytes, and
    // read on as the picture or the toolbar file they begin.
    platform::FileReader reader(path);
    if (!reader.regular()) {
        // These bytes are now gone from the stream, so whichever branch follows has to be handed
        // them along with reader, or it would miss the beginning of its file.
        std::vector<std::uint8_t> start = image::readStreamStart(reader);
        if (image::isPicture(start)) {
            // start is moved from inside a branch that returns, so the toolbar path below still
            // finds it filled. The picture is decoded before withMap reads the map.
            const PictureAndMap input
                = withMap(decodePicture(image::readStreamRest(reader, std::move(start)), path, err),
                          path, options.map, err);
            return keymap::previewOfPicture(input.picture, input.map, input.rows);
        }
        noMap();
        return keymap::previewOfToolbar(keymap::readToolbarFile(reader, std::move(start)));
    }
    // A regular file can be opened a second time, so it is tested through its path, and reader has
    // not been read from yet.
    if (image::isPictureFile(path)) {
        const PictureAndMap input = readPictureAndMap(path, options.map, err);
        return keymap::previewOfPicture(input.picture, input.map, input.rows);
    }
    noMap();
    // The empty start says that nothing was taken from reader beforehand; the toolbar is read from
    // its first byte.
    return keymap::previewOfToolbar(keymap::readToolbarFile(reader, {}));
}

int run(const Options &options, std::ostream &, std::ostream &err)
{
    // Reading, drawing and encoding finish in memory before the output is opened, so an input that
    // fails leaves an existing OUT.png untouched.
    const keymap::PreviewSource source = readSource(options, err);
    const auto png = image::encodePng(keymap::renderPreview(source, options.scale));
    platform::writeWholeFile(options.output, png.data(), png.size());
    return 0;
}

} // namespace

const Command PreviewCommand = {
    .name = "preview",
    .summary = "draw the key zones over the picture as a PNG",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
