// zones: every key's cells as rectangles, in the zone files tvk paint reads.
#include "commands.h"

#include "keymap/toolbarreader.h"
#include "keymap/zonefile.h"
#include "keymap/zones.h"

#include <string>

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk zones FILE [--json]\n"
      "\n"
      "Lists the cells of every key as disjoint rectangles that cover them exactly,\n"
      "one a line: x y w h key locked, where key is the key's name (its code for a code\n"
      "without an entry) and locked 1 or 0, then the key's entry text as a comment.\n"
      "Cells of None that are not locked are left out. tvk paint reads the lines back;\n"
      "to bind a zone to another key, change its name.\n"
      "\n"
      "  --json   print a JSON array of {x, y, w, h, code, locked, text} instead\n";

struct Options
{
    std::string file;
    bool json = false;
};

// FILE is the one required word; without --json, json stays false and the output is the line form.
void setup(CommandLine &line, Options &options)
{
    line.argument("FILE", options.file);
    line.flag("--json", options.json);
}

// Reads the key cells, covers them with rectangles and prints these in one of two forms. The
// rectangles are the same for both, so --json changes the notation and not the zones.
int run(const Options &options, std::ostream &out, std::ostream &)
{
    const keymap::KeyFile file = keymap::readKeyFile(options.file);
    // The row count goes along with the cells because a toolbar may have fewer rows than the map
    // area.
    const auto zones = keymap::coverZones(file.cells, file.rows);
    // The text is built in full before it is printed; tvk paint accepts either form.
    out << (options.json ? keymap::zoneJson(zones) : keymap::zoneText(zones));
    return 0;
}

} // namespace

const Command ZonesCommand = {
    .name = "zones",
    .summary = "list every key's cells as rectangles",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
