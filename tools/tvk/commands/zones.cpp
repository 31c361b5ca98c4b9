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
      "one a line: x y w h code locked text, where locked is 1 or 0 and text the key's\n"
      "entry text (\"?\" for a code without an entry). Cells of None that are not\n"
      "locked are left out.\n"
      "\n"
      "  --json   print a JSON array of {x, y, w, h, code, locked, text} instead\n";

struct Options
{
    std::string file;
    bool json = false;
};

void setup(CommandLine &line, Options &options)
{
    line.argument("FILE", options.file);
    line.flag("--json", options.json);
}

int run(const Options &options, std::ostream &out, std::ostream &)
{
    const keymap::KeyFile file = keymap::readKeyFile(options.file);
    const auto zones = keymap::coverZones(file.cells, file.rows);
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
