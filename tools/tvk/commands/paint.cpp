// paint: zone files painted into a key map, as the editor's Render paints its selection.
#include "commands.h"

#include "keymap/keymap.h"
#include "keymap/toolbarreader.h"
#include "keymap/zonefile.h"
#include "keymap/zonelist.h"
#include "platform/convert.h"
#include "platform/filestream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

std::vector<std::uint8_t> zoneFileBytes(const std::string &path)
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

// Paints each zone as the reader hands it on, into a map of its own: the base map is read only
// once every zone file has been read, as before a line could fail, and lies under the cells no
// zone painted.
class Painter final : public keymap::ZoneSink
{
public:
    explicit Painter(bool overBase)
        : m_overBase(overBase)
    { }

    void zone(const keymap::PaintZone &zone) override
    {
        if (!keymap::paintZone(m_map, zone) || !m_overBase)
            return;
        // paintZone paints the zone's rectangle clipped as Render clips it, all of it.
        const auto rect = keymap::clipToToolbar(zone.x, zone.y, zone.w, zone.h, 0, 0);
        for (int y = rect->y; y < rect->y + rect->h; ++y) {
            bool *row = m_painted.data() + keymap::cellIndex(rect->x, y);
            std::fill(row, row + rect->w, true);
        }
    }
    void warning(std::string message) override { m_warnings.push_back(std::move(message)); }

    const std::vector<std::string> &warnings() const { return m_warnings; }

    // The map painted over `base`.
    keymap::KeyMapCells over(const keymap::KeyMapCells &base) const
    {
        keymap::KeyMapCells map = base;
        for (std::size_t i = 0; i < map.size(); ++i) {
            if (m_painted[i])
                map[i] = m_map[i];
        }
        return map;
    }
    const keymap::KeyMapCells &map() const { return m_map; }

private:
    bool m_overBase;
    keymap::KeyMapCells m_map {};
    std::array<bool, keymap::MapCells> m_painted {};
    std::vector<std::string> m_warnings;
};

int run(const Options &options, std::ostream &, std::ostream &err)
{
    // Each file is read and painted in one pass, into a map in memory; nothing is written, and
    // no warning shown, before every line of every file has been read, so that one bad line
    // leaves no output behind.
    Painter painter(options.base.has_value());
    for (const auto &path : options.zones) {
        const std::string name = platform::inputName(path);
        const std::vector<std::uint8_t> bytes = zoneFileBytes(path);
        keymap::readZoneFile(
            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), name,
            painter);
    }
    std::optional<keymap::KeyMapCells> painted;
    if (options.base)
        painted = painter.over(keymap::readKeyMapFile(*options.base));
    for (const auto &warning : painter.warnings())
        err << "tvk: " << warning << '\n';
    keymap::saveMapFile(painted ? *painted : painter.map(), options.output);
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
