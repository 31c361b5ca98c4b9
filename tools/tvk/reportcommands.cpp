// info, zones, check and diff: the commands that describe map and toolbar files.
#include "commands.h"

#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/mapcheck.h"
#include "keymap/toolbarreader.h"
#include "keymap/zonefile.h"
#include "keymap/zones.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

namespace tvk {

namespace {

std::string padded(std::string text, std::size_t width, bool right = false)
{
    // Text that already fills the column is returned uncut, so a long entry pushes the line wider
    // instead of losing characters. The test also guards the subtraction below, which is unsigned
    // and would wrap.
    if (text.size() >= width)
        return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

// "KBD_esc (49)", "None", "code 117"; with " locked" for a locked cell.
std::string cellLabel(std::uint8_t cell)
{
    const int code = keymap::keyCellCode(cell);
    std::string label = keymap::keyName(code);
    // Code 0 and codes without an entry get no number in brackets: "None" needs none, and the name
    // of the others already shows it, as in "code 117".
    if (code != 0 && keymap::hasKeyEntry(code))
        label += " (" + std::to_string(code) + ")";
    if (keymap::keyCellLocked(cell))
        label += " locked";
    return label;
}

const char *kindName(keymap::KeyFileKind kind)
{
    return kind == keymap::KeyFileKind::Map ? "map file" : "toolbar file";
}

} // namespace

int runInfo(const CommandLine &line, std::ostream &out, std::ostream &)
{
    requireArguments(line, 1);
    const std::string &path = line.arguments[0];
    const keymap::KeyFile file = keymap::readKeyFile(path);
    // The size is worked out from the kind, not measured: a map file has one fixed size, while a
    // toolbar file's size follows from its rows.
    const std::size_t size = file.kind == keymap::KeyFileKind::Map
        ? std::size_t(keymap::MapCells)
        : keymap::toolbarFileSize(file.rows);
    out << path << ": " << kindName(file.kind) << ", height " << file.rows << " rows, " << size
        << " bytes\n";

    const auto used = keymap::keyUsage(file.cells, file.rows);
    if (used.empty()) {
        out << "no keys bound\n";
        return 0;
    }
    out << "code  " << padded("entry", 36) << "  cells  locked  bounds\n";
    // Counts codes, not cells: one code without an entry bound to 50 cells adds 1.
    int withoutEntry = 0;
    for (const auto &usage : used) {
        std::string text
            = keymap::hasKeyEntry(usage.code) ? keymap::keyEntryText(usage.code) : "(no entry)";
        if (!keymap::hasKeyEntry(usage.code))
            ++withoutEntry;
        // The widths 4, 36, 5 and 6 match the header line above, with two spaces between columns,
        // so a change to one needs the same change to the other. Numbers are set to the right, so
        // 49 is printed as "  49" under "code".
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

int runZones(const CommandLine &line, std::ostream &out, std::ostream &)
{
    requireArguments(line, 1);
    const keymap::KeyFile file = keymap::readKeyFile(line.arguments[0]);
    const auto zones = keymap::coverZones(file.cells, file.rows);
    out << (line.has("--json") ? keymap::zoneJson(zones) : keymap::zoneText(zones));
    return 0;
}

int runCheck(const CommandLine &line, std::ostream &out, std::ostream &err)
{
    // One or more files are accepted, so this tests for an empty list where the other commands
    // call requireArguments with an exact count.
    if (line.arguments.empty())
        throw UsageError("missing FILE");
    bool foundError = false;
    bool unreadable = false;
    for (const auto &path : line.arguments) {
        keymap::KeyFile file;
        // Only platform::Error is taken as an unreadable file; an exception of another type leaves
        // the loop and ends the command.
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
            // Once set, the flag stays set for the later files. Warnings are printed but do not
            // set it, so a run with warnings alone returns 0.
            foundError = foundError || finding.error;
        }
    }
    // A file left unchecked is worse news than an error found: the check did not run in full.
    return unreadable ? 2 : foundError ? 1 : 0;
}

int runDiff(const CommandLine &line, std::ostream &report, std::ostream &)
{
    requireArguments(line, 2);
    // -q: only the status tells whether the files differ.
    std::ostringstream unused;
    // With -q the lines go into a string stream that is dropped, and the comparisons below run as
    // usual, so the status is the same with or without it.
    std::ostream &out = line.has("-q") ? unused : report;
    const keymap::KeyFile a = keymap::readKeyFile(line.arguments[0]);
    const keymap::KeyFile b = keymap::readKeyFile(line.arguments[1]);
    bool different = false;

    // Heights and pixels are compared only between two toolbar files. As soon as one side is a map
    // file, the cells further down are all that counts.
    if (a.kind == keymap::KeyFileKind::Toolbar && b.kind == keymap::KeyFileKind::Toolbar) {
        if (a.rows != b.rows) {
            out << "height: " << a.rows << " -> " << b.rows << '\n';
            different = true;
        }
        int count = 0;
        keymap::CellBounds bounds;
        // The loops cover the whole map area whatever the two heights are, so `pixels` must hold a
        // value for every cell even in a file with fewer rows.
        for (int y = 0; y < keymap::MapHeight; ++y) {
            for (int x = 0; x < keymap::MapWidth; ++x) {
                const auto i = std::size_t(keymap::cellIndex(x, y));
                if (a.pixels[i] == b.pixels[i])
                    continue;
                ++count;
                bounds.add(x, y);
            }
        }
        // All differing pixels share one line and one rectangle, so the count can be much smaller
        // than the rectangle's area.
        if (count > 0) {
            out << "pixels: " << count << " differ in " << platform::rectText(bounds.rect())
                << '\n';
            different = true;
        }
    }

    // The cells are compared for any mix of kinds. Each change is a pair of old and new cell
    // values with its own count and bounds, and since the labels include the lock, a cell that was
    // only locked is reported too.
    for (const auto &change : keymap::diffCells(a.cells, b.cells)) {
        out << cellLabel(change.before) << " -> " << cellLabel(change.after) << ": " << change.cells
            << (change.cells == 1 ? " cell in " : " cells in ") << platform::rectText(change.bounds)
            << '\n';
        different = true;
    }
    // The status is 1 for a difference and 0 for none. Unlike runCheck, a file that cannot be read
    // is not caught here; its exception goes on to the caller.
    return different ? 1 : 0;
}

} // namespace tvk
