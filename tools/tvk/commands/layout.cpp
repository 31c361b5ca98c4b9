// layout: a whole toolbar from a keyboard layout of the keyboard-layout editor, picture drawn
// and every key bound.
#include "commands.h"

#include "layout/layoutbinding.h"
#include "layout/layoutdrawing.h"
#include "layout/layoutfit.h"
#include "layout/layoutreader.h"
#include "layout/layoutzones.h"
#include "typeset/freetypefont.h"

#include "keymap/toolbarfile.h"
#include "platform/filestream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk layout LAYOUT.json [-o OUT.tvk] [--picture OUT.bmp]\n"
      "           [--map OUT.map] [--zones OUT.zones] [--height H] [--font FILE]\n"
      "           [--lock-modifiers]\n"
      "\n"
      "Reads a keyboard layout in the JSON form of keyboard-layout-editor.com, fits it\n"
      "into the 320-pixel toolbar at the largest whole number of pixels a key unit,\n"
      "draws its caps and legends and binds every key to the key table:\n"
      "  1. a legend that is an entry's name (KBD_kp5, KBD_EXIT, optionally followed by\n"
      "     \" locked\") binds the key to it and is not drawn;\n"
      "  2. else the legend that names what the key sends, whatever else the cap\n"
      "     carries (Esc, Q, F1, PgUp, \"%\" over \"5\", \"7\" over \"Home\", \"Delete\"\n"
      "     over \"Insert\", \"Z\" with \"Undo\"); legends naming no key do not count;\n"
      "  3. a legend two keys carry (a digit, / * - + ., Enter) is the keypad's in\n"
      "     the keypad (the cluster with Num Lock, keypad pairs or digits laid out as\n"
      "     a keypad), the main block's elsewhere; Shift, Ctrl and Alt go by side;\n"
      "  4. a blank key of 2 units or more on the bottom row is Space;\n"
      "  5. other keys stay None; they, and codes bound to several keys, are noted\n"
      "     on standard error.\n"
      "Decals and ghosts are drawn and not bound; a rotated key is drawn turned and\n"
      "bound on its own pixels, as several zones. A key's zone is its whole pitch,\n"
      "the gap between two caps included.\n"
      "\n"
      "  -o OUT.tvk          the toolbar file\n"
      "  --picture OUT.bmp   the picture, a 24-bit BMP\n"
      "  --map OUT.map       the key map\n"
      "  --zones OUT.zones   the zones as tvk paint reads them, with each key's legends\n"
      "  --height H          the toolbar's rows, 1 to 120 (default: the layout's own)\n"
      "  --font FILE         draw the legends with this font (default: misc-fixed)\n"
      "  --lock-modifiers    bind Shift, Ctrl and Alt locked\n"
      "At least one output; all are replaced together or not at all. LAYOUT.json or one\n"
      "output may be -, standard input or output.\n";

// What setup stores and run reads. An output that stays empty was not asked for, and run tests
// exactly that to decide what to draw, encode and write.
struct Options
{
    std::string layout;
    std::optional<std::string> toolbar;
    std::optional<std::string> picture;
    std::optional<std::string> map;
    std::optional<std::string> zones;
    std::optional<int> height; // the layout's own without
    std::optional<std::string> font; // misc-fixed without
    bool lockModifiers = false;
};

// Ties each word of the command line to a field of options. LAYOUT.json is a plain string because
// it must be given; the outputs are optional, and the rule that at least one is present is stated
// apart from them.
void setup(CommandLine &line, Options &options)
{
    line.argument("LAYOUT.json", options.layout);
    // The values returned for the four outputs are kept just for requireOneOf below, which has to
    // know which options form the group.
    const auto toolbar = line.output("-o", "OUT.tvk", options.toolbar);
    const auto picture = line.output("--picture", "OUT.bmp", options.picture);
    const auto map = line.output("--map", "OUT.map", options.map);
    const auto zones = line.output("--zones", "OUT.zones", options.zones);
    line.requireOneOf({toolbar, picture, map, zones},
                      "nothing to write: give -o, --picture, --map or --zones");
    // The bounds refuse a height outside the toolbar before any file is opened, so fitLayout gets
    // either no height or one from 1 to MaxToolbarRows.
    line.option("--height", "H", options.height, {1, layout::MaxToolbarRows});
    line.input("--font", "FILE", options.font);
    line.flag("--lock-modifiers", options.lockModifiers);
}

// Layouts are a few kilobytes; this bounds what a mistaken argument can make tvk read.
constexpr std::uint64_t MaxLayoutBytes = std::uint64_t(64) << 20;

// Encodes the toolbar file in memory rather than writing it, so that run can replace it together
// with the other outputs. The row count comes from the height of the drawn picture, so picture
// must already be drawn when this is called.
std::vector<std::uint8_t> toolbarBytes(const image::TBitmap &picture,
                                       const keymap::KeyMapCells &map)
{
    const int rows = keymap::toolbarRows(picture.Height());
    // The braces zero the buffer, so a pixel the conversion does not reach holds 0 and not an
    // indeterminate value.
    keymap::ToolbarPixelBuffer pixels {};
    keymap::convertToolbarPixels(pixels, rows, [&](int x, int y) { return picture.Pixel(x, y); });
    return keymap::encodeToolbar(rows, pixels, map);
}

// Works in the order read, fit, bind, draw, encode, write. Each step needs the result of those
// before it, and the files are written last, so an error thrown on the way leaves the existing
// outputs as they were.
int run(const Options &options, std::ostream &, std::ostream &err)
{
    const std::string name = platform::inputName(options.layout);
    // The font is opened before the layout is read, so that a missing one fails at once.
    std::unique_ptr<typeset::FreeTypeFont> font;
    // Legends are drawn for the toolbar file and the picture alone. With just --map or --zones no
    // font is opened, not even one given with --font, and font stays null, which skips the drawing
    // below.
    if (options.toolbar || options.picture) {
        font = options.font ? typeset::FreeTypeFont::fromFile(*options.font)
                            : typeset::FreeTypeFont::bitmapFonts();
    }
    // The limit is 64 << 20, that is 67,108,864 bytes or 64 MiB.
    const std::vector<std::uint8_t> bytes = platform::readWholeFile(options.layout, MaxLayoutBytes);
    // The view points into bytes and copies nothing, so bytes has to stay alive while the layout
    // is read. The notes of this step are printed without the input's name in front, unlike those
    // of the later steps; the reader is given name itself.
    const layout::LayoutReading reading = layout::readLayout(
        std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), name);
    for (const std::string &note : reading.notes)
        err << "tvk: " << note << '\n';
    const layout::KeyboardLayout &board = reading.layout;
    // An empty options.height leaves the number of rows to the layout. The fitted geometry is
    // shared by the map, the picture and the zone text, which is what keeps the bound cells under
    // the drawn caps.
    const layout::FittedLayout fitted = layout::fitLayout(board, options.height, name);
    for (const std::string &note : fitted.notes)
        err << "tvk: " << name << ": " << note << '\n';
    // Binding works on the board, not on the fitted pixels, so the scale chosen above has no
    // influence on which key a cap gets.
    const layout::LayoutBinding binding
        = layout::bindLayout(board, layout::BindingOptions {options.lockModifiers}, name);
    for (const std::string &note : binding.notes)
        err << "tvk: " << name << ": " << note << '\n';

    // Made whichever outputs were asked for: both the toolbar file and --map take their cells from
    // it, so the two agree when written in one run.
    const keymap::KeyMapCells map = layout::layoutMap(fitted, binding);
    image::TBitmap picture;
    if (font) {
        // Drawing adds its notes to this list through the pointer. They are shown after the
        // binding's notes, and when nothing is drawn there are none.
        std::vector<std::string> drawingNotes;
        picture = layout::drawLayout(board, fitted, binding, *font, &drawingNotes);
        for (const std::string &note : drawingNotes)
            err << "tvk: " << name << ": " << note << '\n';
    }

    // These buffers are declared out here, not inside the ifs, because outputs is handed their
    // addresses and sizes. They must stay alive and unchanged until writeFilesTogether has run.
    std::vector<std::uint8_t> toolbar, pictureBytes;
    std::string zones;
    std::vector<platform::OutputFile> outputs;
    if (options.toolbar) {
        // The picture is there at this point, since asking for the toolbar file also opened the
        // font.
        toolbar = toolbarBytes(picture, map);
        outputs.push_back({*options.toolbar, toolbar.data(), toolbar.size()});
    }
    if (options.picture) {
        pictureBytes = picture.SaveToMemory();
        outputs.push_back({*options.picture, pictureBytes.data(), pictureBytes.size()});
    }
    // The map file is the bare cell array, one byte a cell, with nothing put before or after it.
    if (options.map)
        outputs.push_back({*options.map, map.data(), map.size()});
    if (options.zones) {
        zones = layout::layoutZoneText(board, fitted, binding);
        outputs.push_back({*options.zones, zones.data(), zones.size()});
    }
    // One call for the whole list, not one write per file: that is how the outputs are replaced
    // together or not at all.
    platform::writeFilesTogether(outputs);
    return 0;
}

} // namespace

const Command LayoutCommand = {
    .name = "layout",
    .summary = "make a toolbar from a keyboard-layout-editor layout",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
