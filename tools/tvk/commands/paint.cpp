// paint: zone files painted into a key map, as the editor's Render paints its selection.
#include "commands.h"

#include "keymap/keymap.h"
#include "keymap/toolbarreader.h"
#include "keymap/zonefile.h"
#include "keymap/zonelist.h"
#include "platform/convert.h"
#include "platform/filestream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvk {

namespace {

const char *const Help
    = "usage: tvk paint ZONES... [-m BASE.map] -o OUT.map\n"
      "\n"
      "Paints the zones of the zone files, file after file and line after line, into a\n"
      "key map, exactly as the editor's Render paints its selection rectangle: the same\n"
      "clipping to the 320 x 120 area, later zones over earlier ones. The map starts as\n"
      "BASE, a map file of exactly 38,400 bytes, or all None. ZONES \"-\" is standard\n"
      "input.\n"
      "\n"
      "A zone file holds one zone a line, as tvk zones prints them:\n"
      "  x y w h KEY [LOCK [TEXT]]\n"
      "x, y, w, h are any signed 32-bit integers; KEY is a code 0 to 127 or an entry's\n"
      "name (KBD_esc, KBD_CCI, None); LOCK is locked, 1 or 0; TEXT, when given, must be\n"
      "the entry text of the code (\"?\" for a code without an entry). \"#\" starts a\n"
      "comment. A file starting with \"[\" is the JSON array of tvk zones --json. Codes\n"
      "113 to 127 have no entry: they are taken by number only, with a warning. A line\n"
      "that is not a zone fails the command as FILE:LINE: MESSAGE, and nothing is\n"
      "written. A zone file is UTF-8, or UTF-16 with a byte order mark (as PowerShell\n"
      "writes it), at most 64 MiB. A KEY of \"?\" (a zone tvk detect could not name) is\n"
      "refused until a key name is put in its place.\n"
      "\n"
      "  -m BASE.map   the map to paint over (default: all None)\n"
      "  -o OUT.map    the map file to write; replaced only by a complete new file;\n"
      "                - writes it to standard output\n"
      "\n"
      "tvk zones M | tvk paint - -o COPY.map gives back M byte for byte.\n";

struct Options
{
    std::vector<std::string> zones;
    std::optional<std::string> base;
    std::string output;
};

void setup(CommandLine &line, Options &options)
{
    line.arguments("ZONES", options.zones);
    line.input("-m", "BASE.map", options.base);
    line.output("-o", "OUT.map", options.output).required();
}

// Zone files are a few lines a key; this bounds what a mistaken argument can make tvk read.
constexpr std::uint64_t MaxZoneFileBytes = std::uint64_t(64) << 20;

std::vector<std::uint8_t> readZoneFile(const std::string &path)
{
    platform::FileReader reader(path);
    auto bytes = platform::readToEnd(reader, MaxZoneFileBytes);
    if (bytes)
        return std::move(*bytes);
    std::string size;
    if (reader.regular()) {
        size = platform::groupedDigits(reader.size()) + " bytes; ";
    }
    throw CommandError(platform::inputName(path) + ": too large for a zone file (" + size
                       + "the limit is " + std::to_string(MaxZoneFileBytes >> 20) + " MiB)");
}

int run(const Options &options, std::ostream &, std::ostream &err)
{
    // Every file is read and checked before anything is painted, so that one bad line leaves
    // no output behind.
    std::vector<keymap::ZoneFile> files;
    for (const auto &path : options.zones) {
        const std::string name = platform::inputName(path);
        files.push_back(keymap::parseZoneFile(readZoneFile(path), name));
    }
    keymap::KeyMapCells map {};
    if (options.base)
        map = keymap::readKeyMapFile(*options.base);
    for (const auto &file : files) {
        for (const auto &warning : file.warnings)
            err << "tvk: " << warning << '\n';
        keymap::paintZones(map, file.zones);
    }
    keymap::saveMapFile(map, options.output);
    return 0;
}

} // namespace

const Command PaintCommand = {
    .name = "paint",
    .summary = "paint zone files into a key map, as Render paints",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
