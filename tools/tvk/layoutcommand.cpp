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
#include <vector>

namespace tvk {

namespace {

// Layouts are a few kilobytes; this bounds what a mistaken argument can make tvk read.
constexpr std::uint64_t MaxLayoutBytes = std::uint64_t(64) << 20;

// Empty when --height is absent, which leaves the height to fitLayout. A value that is given but
// unusable throws instead of counting as absent: 0 or 121 is an error, not a silent default.
std::optional<int> heightOption(const CommandLine &line)
{
    if (!line.has("--height"))
        return std::nullopt;
    const std::string text = line.value("--height");
    const auto height = wholeNumberIn(text, 1, layout::MaxToolbarRows);
    if (!height)
        throw UsageError("--height is \"" + text + "\", not a whole number from 1 to 120");
    return height;
}

// Builds the toolbar file's bytes without touching the disk, for runLayout to write along with the
// others. Both the conversion and the encoding use the row count taken from the picture's height,
// so pixels and header data cannot disagree about it.
std::vector<std::uint8_t> toolbarBytes(const image::TBitmap &picture,
                                       const keymap::KeyMapCells &map)
{
    const int rows = keymap::toolbarRows(picture.Height());
    keymap::ToolbarPixelBuffer pixels {};
    keymap::convertToolbarPixels(pixels, rows, [&](int x, int y) { return picture.Pixel(x, y); });
    return keymap::encodeToolbar(rows, pixels, map);
}

} // namespace

// Checks the command line first, then reads, fits, binds, draws and encodes, and writes at the
// very end. Errors are thrown, so reaching the return means the files were written.
int runLayout(const CommandLine &line, std::ostream &, std::ostream &err)
{
    requireArguments(line, 1);
    const bool wantToolbar = line.has("-o"), wantPicture = line.has("--picture");
    const bool wantMap = line.has("--map"), wantZones = line.has("--zones");
    // Tested before any file is opened: without an output the whole run would be wasted work.
    if (!wantToolbar && !wantPicture && !wantMap && !wantZones)
        throw UsageError("nothing to write: give -o, --picture, --map or --zones");
    const std::optional<int> height = heightOption(line);

    const std::string &path = line.arguments[0];
    const std::string name = platform::inputName(path);
    // The font is opened before the layout is read, so that a missing one fails at once.
    std::unique_ptr<typeset::FreeTypeFont> font;
    // The toolbar file and the picture share one drawing, so one font serves both. For --map and
    // --zones alone font stays null and the drawing is skipped.
    if (wantToolbar || wantPicture) {
        font = line.has("--font") ? typeset::FreeTypeFont::fromFile(line.value("--font"))
                                  : typeset::FreeTypeFont::bitmapFonts();
    }
    const std::vector<std::uint8_t> bytes = platform::readWholeFile(path, MaxLayoutBytes);
    // The view borrows the memory of bytes, which therefore must not be changed or freed during
    // the call.
    const layout::LayoutReading reading = layout::readLayout(
        std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), name);
    for (const std::string &note : reading.notes)
        err << "tvk: " << note << '\n';
    const layout::KeyboardLayout &board = reading.layout;
    const layout::FittedLayout fitted = layout::fitLayout(board, height, name);
    // The presence of --lock-modifiers is itself the value: has() gives true or false, and there
    // is no word after the option to read.
    const layout::LayoutBinding binding
        = layout::bindLayout(board, layout::BindingOptions {line.has("--lock-modifiers")});
    for (const std::string &note : binding.notes)
        err << "tvk: " << name << ": " << note << '\n';

    const keymap::KeyMapCells map = layout::layoutMap(fitted, binding);
    image::TBitmap picture;
    // Drawn after binding because the binding is needed too: what a cap is bound to can decide
    // whether its legend is drawn.
    if (font)
        picture = layout::drawLayout(board, fitted, binding, *font);

    // The list below is given pointers into these, so they live as long as it does and each is
    // filled before its entry is added.
    std::vector<std::uint8_t> toolbar, pictureBytes;
    std::string zones;
    std::vector<platform::OutputFile> outputs;
    if (wantToolbar) {
        // picture is not empty here, as wantToolbar is one of the two conditions that open the
        // font.
        toolbar = toolbarBytes(picture, map);
        outputs.push_back({line.value("-o"), toolbar.data(), toolbar.size()});
    }
    if (wantPicture) {
        pictureBytes = picture.SaveToMemory();
        outputs.push_back({line.value("--picture"), pictureBytes.data(), pictureBytes.size()});
    }
    if (wantMap)
        outputs.push_back({line.value("--map"), map.data(), map.size()});
    if (wantZones) {
        // The zone text comes from the same fitted layout and binding as the map, so both describe
        // the same keys.
        zones = layout::layoutZoneText(board, fitted, binding);
        outputs.push_back({line.value("--zones"), zones.data(), zones.size()});
    }
    // The list goes over in a single call so that the files are replaced as a set; separate writes
    // could leave a new picture beside an old map.
    platform::writeFilesTogether(outputs);
    return 0;
}

} // namespace tvk
