// at: the editor's hover readout for one cell of a map or toolbar file.
#include "commands.h"

#include "keymap/keymap.h"
#include "keymap/toolbarreader.h"
#include "keymap/zonelist.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk at FILE X Y\n"
      "\n"
      "Prints what the editor's readout shows with the pointer over cell (X, Y) of a\n"
      "map or toolbar file: \"X:Y \", the key's entry text (\"None\" for code 0) and\n"
      "\" Locked\" for a locked cell. A code without an entry fails as the editor does,\n"
      "with \"List index out of bounds (CODE)\". X must be 0 to 319 and Y 0 to 119 (or\n"
      "below a toolbar file's height).\n";

struct Options
{
    std::string file;
    Written<std::int64_t> x;
    Written<std::int64_t> y;
};

// A decimal integer, as a position on the command line is written. One too large for any
// integer type is still a position, far outside the cells, and reads as the largest one of its
// sign.
std::optional<std::int64_t> position(const std::string &text)
{
    std::int64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        value = text.front() == '-' ? INT64_MIN : INT64_MAX;
    return value;
}

void setup(CommandLine &line, Options &options)
{
    line.argument("FILE", options.file);
    const char *const notAPosition = "{option} is \"{value}\", not a whole number";
    line.argument("X", options.x, position, notAPosition);
    line.argument("Y", options.y, position, notAPosition);
}

int run(const Options &options, std::ostream &out, std::ostream &)
{
    const keymap::KeyFile file = keymap::readKeyFile(options.file);
    const std::int64_t x = options.x.value, y = options.y.value;
    if (x < 0 || x >= keymap::MapWidth || y < 0 || y >= file.rows) {
        const std::string area = file.kind == keymap::KeyFileKind::Map
            ? "the key map's 320 x 120 cells"
            : "the toolbar's 320 x " + std::to_string(file.rows) + " cells";
        throw CommandError(options.file + ": " + options.x.text + ":" + options.y.text
                           + " lies outside " + area);
    }
    // The editor's own readout: a code without an entry fails as the key list does.
    out << keymap::hoverText(file.cells, int(x), int(y)) << '\n';
    return 0;
}

} // namespace

const Command AtCommand = {
    .name = "at",
    .summary = "print the editor's hover readout for one cell",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
