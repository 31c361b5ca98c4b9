// info: what a map or toolbar file is, and the keys it binds.
#include "commands.h"

#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/toolbarreader.h"
#include "keymap/zones.h"

#include <string>

namespace tvk {

namespace {

// Prints what a key file is and a table of the keys it binds. The kind found on reading decides
// the name and size in the first line; the usage counts then give one row per code. The helper
// padded lines the rows up under the heading. Codes without an entry are marked in their row and
// counted for a closing line, but leave the status at 0.
const char *const Help
    = "usage: tvk info FILE\n"
      "\n"
      "Tells whether FILE is a map file (38400 bytes) or a toolbar file (4 + 960 * H\n"
      "bytes), gives its height, and lists the keys it binds: code, entry text, cells,\n"
      "locked cells and bounding box (x,y wxh). Codes that have no entry in the key\n"
      "table are flagged.\n";

struct Options
{
    std::string file;
};

void setup(CommandLine &line, Options &options)
{
    line.argument("FILE", options.file);
}

std::string padded(std::string text, std::size_t width, bool right = false)
{
    // Text that is too long is returned uncut, which shifts its row but loses nothing. The early
    // return also keeps the unsigned subtraction below from wrapping.
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

const char *kindName(keymap::KeyFileKind kind)
{
    return kind == keymap::KeyFileKind::Map ? "map file" : "toolbar file";
}

int run(const Options &options, std::ostream &out, std::ostream &)
{
    const std::string &path = options.file;
    const keymap::KeyFile file = keymap::readKeyFile(path);
    // Worked out from the kind and height, not measured: a toolbar of 120 rows gives 4 + 960 * 120
    // = 115204 bytes.
    const std::size_t size = file.kind == keymap::KeyFileKind::Map
        ? std::size_t(keymap::MapCells)
        : keymap::toolbarFileSize(file.rows);
    out << path << ": " << kindName(file.kind) << ", height " << file.rows << " rows, " << size
        << " bytes\n";

    const auto used = keymap::keyUsage(file.cells, file.rows);
    // Without keys the table's heading is left out as well, and this still counts as success.
    if (used.empty()) {
        out << "no keys bound\n";
        return 0;
    }
    out << "code  " << padded("entry", 36) << "  cells  locked  bounds\n";
    int withoutEntry = 0;
    for (const auto &usage : used) {
        std::string text
            = keymap::hasKeyEntry(usage.code) ? keymap::keyEntryText(usage.code) : "(no entry)";
        if (!keymap::hasKeyEntry(usage.code))
            ++withoutEntry;
        // The widths 4, 36, 5 and 6 match the heading's columns, so a change to one needs the same
        // change in the other. Numbers are set to the right, text to the left.
        out << padded(std::to_string(usage.code), 4, true) << "  " << padded(text, 36) << "  "
            << padded(std::to_string(usage.cells), 5, true) << "  "
            << padded(std::to_string(usage.lockedCells), 6, true) << "  "
            << platform::rectText(usage.bounds) << '\n';
    }
    if (withoutEntry > 0)
        out << withoutEntry << (withoutEntry == 1 ? " code has" : " codes have")
            << " no entry in the key table\n";
    return 0;
}

} // namespace

const Command InfoCommand = {
    .name = "info",
    .summary = "describe a map or toolbar file and the keys it binds",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
