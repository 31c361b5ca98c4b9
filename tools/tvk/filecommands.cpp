// build and extract, the two commands that write the editor's files.
#include "commands.h"

#include "image/picture.h"
#include "pictureinput.h"

#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "keymap/toolbarfile.h"
#include "keymap/toolbarreader.h"
#include "platform/filestream.h"

#include <utility>
#include <vector>

namespace tvk {

namespace {

// Returns the option's value, or throws a usage error when it is absent. what is the placeholder
// shown to the user: for -o and OUT.tvk the message is "missing -o OUT.tvk".
std::string requiredValue(const CommandLine &line, const std::string &option,
                          const std::string &what)
{
    if (!line.has(option))
        throw UsageError("missing " + option + " " + what);
    return line.value(option);
}

} // namespace

// Joins a picture and a key map into one toolbar file. The row count found while reading the
// picture governs both the pixel conversion and the file written.
int runBuild(const CommandLine &line, std::ostream &, std::ostream &err)
{
    requireArguments(line, 1);
    // Asked for before any input is read, so a forgotten -o is reported at once.
    const std::string output = requiredValue(line, "-o", "OUT.tvk");

    const PictureAndMap input = readPictureAndMap(line.arguments[0], mapPath(line), err);
    keymap::ToolbarPixelBuffer pixels {};
    keymap::convertToolbarPixels(pixels, input.rows,
                                 [&input](int x, int y) { return input.picture.Pixel(x, y); });
    keymap::writeToolbarFile(output, input.rows, pixels, input.map);
    return 0;
}

// Splits a toolbar file back into a BMP picture, a map file or both, preparing everything in
// memory before the first write.
int runExtract(const CommandLine &line, std::ostream &, std::ostream &)
{
    requireArguments(line, 1);
    const bool wantPicture = line.has("-p");
    const bool wantMap = line.has("-m");
    if (!wantPicture && !wantMap)
        throw UsageError("nothing to extract: give -p PICTURE.bmp, -m KEYS.map or both");

    const keymap::KeyFile toolbar = keymap::readToolbarFile(line.arguments[0]);

    // Declared outside the if because outputs receives its address, which must hold until
    // writeFilesTogether returns.
    std::vector<std::uint8_t> pictureBytes;
    if (wantPicture) {
        // The picture is as high as the toolbar, not the full map area, and has 24 bits a pixel to
        // take the colours widened below.
        image::TBitmap picture(keymap::MapWidth, toolbar.rows, 24);
        for (int y = 0; y < toolbar.rows; ++y) {
            for (int x = 0; x < keymap::MapWidth; ++x) {
                // Pixels are stored row by row in the same order as the cells, so cellIndex serves
                // for both. Each is a 16-bit RGB 5-6-5 value that fromRgb565 turns into a picture
                // colour.
                const auto value = toolbar.pixels[std::size_t(keymap::cellIndex(x, y))];
                picture.SetPixel(x, y, keymap::fromRgb565(value));
            }
        }
        pictureBytes = picture.SaveToMemory();
    }

    // Both files are replaced, or neither.
    std::vector<platform::OutputFile> outputs;
    if (wantPicture)
        outputs.push_back({line.value("-p"), pictureBytes.data(), pictureBytes.size()});
    // The cells go out as they were read, without conversion.
    if (wantMap)
        outputs.push_back({line.value("-m"), toolbar.cells.data(), toolbar.cells.size()});
    platform::writeFilesTogether(outputs);
    return 0;
}

} // namespace tvk
