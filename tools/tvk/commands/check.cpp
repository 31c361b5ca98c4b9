// check: what in map or toolbar files is likely a mistake.
#include "commands.h"

#include "messages.h"

#include "keymap/mapcheck.h"
#include "keymap/toolbarreader.h"
#include "platform/errors.h"
#include "platform/filestream.h"

#include <string>
#include <vector>

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk check FILE...\n"
      "\n"
      "Reports, one line a finding as FILE:X:Y: SEVERITY: TEXT, what is likely a\n"
      "mistake:\n"
      "  error    cells whose code has no entry in the key table\n"
      "  warning  the placeholder KBD_LAST (code 100) in use\n"
      "  warning  one key split into several separate patches\n"
      "  warning  a patch of fewer than 9 cells\n"
      "  warning  a stray single cell, of a key or of None amid keys\n"
      "Keys of a toolbar file bound on the plain white that a picture narrower than\n"
      "320 leaves at its right edge are noted on standard error, in one line.\n"
      "\n"
      "Exit status: 0 when no error was found (warnings alone leave it 0), 1 when one\n"
      "was, 2 when a file could not be read (the other files are checked all the same)\n"
      "or the command line is wrong.\n";

struct Options
{
    std::vector<std::string> files;
};

void setup(CommandLine &line, Options &options)
{
    line.arguments("FILE", options.files);
}

// The columns a toolbar's picture took: those left of the band of plain white (0xFFFF) that
// tvk build and Save Toolbar put where a picture narrower than 320 ends.
int pictureColumns(const keymap::KeyFile &file)
{
    int columns = keymap::MapWidth;
    for (; columns > 0; --columns) {
        for (int y = 0; y < file.rows; ++y) {
            if (file.pixels[std::size_t(keymap::cellIndex(columns - 1, y))] != 0xFFFF)
                return columns;
        }
    }
    return columns;
}

int run(const Options &options, std::ostream &out, std::ostream &err)
{
    bool foundError = false;
    bool unreadable = false;
    for (const auto &path : options.files) {
        keymap::KeyFile file;
        try {
            file = keymap::readKeyFile(path);
        } catch (const platform::Error &error) {
            // One unreadable file does not hide the findings of the others.
            printFailure(err, error);
            unreadable = true;
            continue;
        }
        for (const auto &finding : keymap::checkMap(file.cells, file.rows)) {
            out << path << ':' << finding.x << ':' << finding.y << ": "
                << (finding.error ? "error: " : "warning: ") << finding.text << '\n';
            foundError = foundError || finding.error;
        }
        // Keys bound on the white a picture narrower than 320 leaves at a toolbar's right edge.
        if (file.kind == keymap::KeyFileKind::Toolbar) {
            const int columns = pictureColumns(file);
            const std::string outside = keymap::cellsOutsideText(
                keymap::cellsOutside(file.cells, columns, file.rows), columns, file.rows);
            if (!outside.empty())
                err << "tvk: " << displayName(platform::inputName(path)) << ": " << outside << '\n';
        }
    }
    // A file left unchecked is worse news than an error found: the check did not run in full.
    return unreadable ? 2 : foundError ? 1 : 0;
}

} // namespace

const Command CheckCommand = {
    .name = "check",
    .summary = "report what is likely a mistake in map or toolbar files",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
    .reportsFindings = true,
};

} // namespace tvk
