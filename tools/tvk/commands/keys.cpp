// keys: the editor's key table, as its key list shows it.
#include "commands.h"

#include "keymap/keytable.h"

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk keys\n"
      "\n"
      "Prints the editor's key table, one entry a line: the key code, a tab, and the\n"
      "entry text exactly as the editor's key list shows it.\n";

// The command takes no arguments or options, so this is empty and setup registers nothing; both
// exist because setupOf needs an options type and a setup function.
struct Options
{ };

void setup(CommandLine &, Options &) { }

int run(const Options &, std::ostream &out, std::ostream &)
{
    // Codes run upwards from 0 to KeyCount - 1, so code 0 is on the first line and the line for
    // code n is line n + 1.
    for (int code = 0; code < keymap::KeyCount; ++code)
        out << code << '\t' << keymap::keyEntryText(code) << '\n';
    return 0;
}

} // namespace

const Command KeysCommand = {
    .name = "keys",
    .summary = "print the key table: code, tab, entry text",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
