// convert: a PNG or BMP picture written as the 24-bit BMP the editor's Load Bitmap opens.
#include "commands.h"
#include "pictureinput.h"

#include "image/bmpwriter.h"

#include <string>

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk convert PICTURE -o OUT.bmp\n"
      "\n"
      "Writes the picture (a PNG or a BMP file, told by its content) as a 24-bit BMP\n"
      "file with the same pixels, which the editor's Load Bitmap opens. Transparency\n"
      "is ignored. The editor's warnings \"Bitmap Width <> 320!\" and\n"
      "\"Bitmap Height > 120!\" go to standard error and do not fail the command.\n"
      "\n"
      "  -o OUT.bmp   the BMP file to write; replaced only by a complete new file;\n"
      "               - writes it to standard output\n"
      "PICTURE may be -, standard input.\n";

struct Options
{
    std::string picture;
    std::string output;
};

void setup(CommandLine &line, Options &options)
{
    line.argument("PICTURE", options.picture);
    line.output("-o", "OUT.bmp", options.output).required();
}

int run(const Options &options, std::ostream &, std::ostream &err)
{
    const image::TBitmap picture = readPicture(options.picture, err);
    warnAboutSize(picture, options.picture, err); // as build gives them

    // Written row by row, an indexed picture's pixels as their colours: beside the picture,
    // the command holds one row of the file.
    image::writeBmpFile(options.output, picture, image::BmpPixels::TrueColor);
    return 0;
}

} // namespace

const Command ConvertCommand = {
    .name = "convert",
    .summary = "write a PNG or BMP picture as the 24-bit BMP the editor opens",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
