// diff: the cells, and for toolbar files the pixels, in which two key files differ.
#include "commands.h"

#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/toolbarreader.h"
#include "keymap/zones.h"

#include <sstream>
#include <string>

namespace tvk {

namespace {

// Compares two key files and reports each kind of difference in its own section: heights and
// pixels when both are toolbars, then key cells for any pair. The sections all set one flag, which
// becomes the exit status at the end. With -q the same comparisons run, but their text goes to a
// stream that is thrown away.
const char *const Help
    = "usage: tvk diff [-q] A B\n"
      "\n"
      "Compares the key cells of two map or toolbar files (rows a toolbar does not hold\n"
      "count as None) and lists the differing cells grouped by old and new key, with\n"
      "counts and bounding boxes; for two toolbar files also their heights and pixels.\n"
      "\n"
      "  -q   print nothing; only the exit status tells\n"
      "\n"
      "Exit status: 0 when the files are equal, 1 when they differ, 2 when one cannot\n"
      "be read or the command line is wrong.\n";

struct Options
{
    std::string a;
    std::string b;
    bool quiet = false;
};

void setup(CommandLine &line, Options &options)
{
    line.argument("A", options.a);
    line.argument("B", options.b);
    line.flag("-q", options.quiet);
}

// "KBD_esc (49)", "None", "code 117"; with " locked" for a locked cell.
std::string cellLabel(std::uint8_t cell)
{
    const int code = keymap::keyCellCode(cell);
    std::string label = keymap::keyName(code);
    // None and codes without an entry get no number in brackets: None needs none, and the other
    // labels already show theirs.
    if (code != 0 && keymap::hasKeyEntry(code))
        label += " (" + std::to_string(code) + ")";
    if (keymap::keyCellLocked(cell))
        label += " locked";
    return label;
}

int run(const Options &options, std::ostream &report, std::ostream &)
{
    // -q: only the status tells whether the files differ.
    std::ostringstream unused;
    // Bound once here, so the code below writes without asking about -q and the status cannot
    // depend on it.
    std::ostream &out = options.quiet ? unused : report;
    const keymap::KeyFile a = keymap::readKeyFile(options.a);
    const keymap::KeyFile b = keymap::readKeyFile(options.b);
    bool different = false;

    // A map has no picture, so a map against a toolbar is compared by its cells alone.
    if (a.kind == keymap::KeyFileKind::Toolbar && b.kind == keymap::KeyFileKind::Toolbar) {
        if (a.rows != b.rows) {
            out << "height: " << a.rows << " -> " << b.rows << '\n';
            different = true;
        }
        int count = 0;
        keymap::CellBounds bounds;
        // Walks all 120 rows whatever the two heights are; a difference in height has been noted
        // separately above.
        for (int y = 0; y < keymap::MapHeight; ++y) {
            for (int x = 0; x < keymap::MapWidth; ++x) {
                const auto i = std::size_t(keymap::cellIndex(x, y));
                if (a.pixels[i] == b.pixels[i])
                    continue;
                ++count;
                bounds.add(x, y);
            }
        }
        // The bounds hold a rectangle only once a pixel has been added, so they are read only for
        // a count above 0.
        if (count > 0) {
            out << "pixels: " << count << " differ in " << platform::rectText(bounds.rect())
                << '\n';
            different = true;
        }
    }

    // Equal cells yield no change, so a single pass of this loop is enough to make the status 1.
    for (const auto &change : keymap::diffCells(a.cells, b.cells)) {
        out << cellLabel(change.before) << " -> " << cellLabel(change.after) << ": " << change.cells
            << (change.cells == 1 ? " cell in " : " cells in ") << platform::rectText(change.bounds)
            << '\n';
        different = true;
    }
    return different ? 1 : 0;
}

} // namespace

const Command DiffCommand = {
    .name = "diff",
    .summary = "show the cells that differ between two maps or toolbars",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
    .reportsFindings = true,
};

} // namespace tvk
