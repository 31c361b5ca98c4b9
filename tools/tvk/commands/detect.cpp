// detect: the key caps of a picture written as a zone file, named from a key map where it binds
// them, for the user to complete and paint.
#include "commands.h"
#include "pictureinput.h"

#include "detect/capfinder.h"
#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/zonefile.h"
#include "platform/filestream.h"
#include "platform/rect.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tvk {

namespace {

// Finds key caps in a picture and prints them as zone lines, named from a key map where that map
// gives one clear answer. The run completes the search options from the size bounds, reads the
// inputs, finds the caps and names each one through capKey. It then flattens the caps into single
// zones, sorts those by position and builds the whole text in memory. Output comes last, so a
// picture without caps leaves an existing zone file as it was.
const char *const Help
    = "usage: tvk detect PICTURE [-m KEYS.map] [-o ZONES] [--tolerance N]\n"
      "                  [--min W H] [--max W H]\n"
      "\n"
      "Finds the key caps of a picture (a BMP or PNG file, read as tvk build reads\n"
      "it) and writes a zone file for tvk paint: one zone a line, by its top edge,\n"
      "then its left edge, each with a comment \"# cap N, WxH\". A cap is a region of\n"
      "one colour, with the legend it encloses and its own outline or bevel, within\n"
      "the size bounds; the background and grid lines shared by several caps are\n"
      "none. Only the toolbar area, the first 320 x 120 pixels, is read. An L-shaped\n"
      "cap (an ISO Enter) gives two zones, a cap whose box would take in another\n"
      "cap's pixels as many as cover it without them. Zones never overlap.\n"
      "A zone's key is ?, to be filled in; with -m, a cap whose cells all hold one\n"
      "key other than None gets that key. A picture without caps fails the command\n"
      "and nothing is written.\n"
      "\n"
      "  -m KEYS.map     name the caps this map binds (default: all ?)\n"
      "  -o ZONES        the zone file to write (default: standard output)\n"
      "  --tolerance N   neighbours are of one colour when no channel differs by more\n"
      "                  than N, 0 to 255 (default: 10, or more for a noisy picture)\n"
      "  --min W H       the smallest cap (default 4 4)\n"
      "  --max W H       the largest cap (default: the toolbar area)\n"
      "PICTURE or KEYS.map may be -, standard input.\n";

// A size bound, W H, as written.
using Bound = Written<std::array<int, 2>>;

struct Options
{
    std::string picture;
    std::optional<std::string> map;
    std::optional<std::string> output; // standard output without
    // Its size bounds keep their defaults here; run sets them in a copy, and only for the bounds
    // that were given.
    detect::DetectOptions caps; // the tolerance; the size bounds from min and max
    // Kept with the text as written, so that the check in setup can quote it in its message.
    std::optional<Bound> min;
    std::optional<Bound> max;
};

void setup(CommandLine &line, Options &options)
{
    line.argument("PICTURE", options.picture);
    line.input("-m", "KEYS.map", options.map);
    line.output("-o", "ZONES", options.output);
    line.option("--tolerance", "N", options.caps.tolerance, {0, 255});
    // Sides beyond any picture's are refused, not clamped, so that a typing mistake is told.
    const WholeNumber side {1, 1 << 20,
                            "{option} is \"{value}\", not W H with W and H from {lowest} to "
                            "{highest}"};
    line.option("--min", "W H", options.min, side);
    line.option("--max", "W H", options.max, side);
    // Runs on both bounds together, so it cannot be part of reading either one. Each side is
    // compared by itself: --min 10 4 with --max 8 20 is refused because 10 exceeds 8, though the
    // heights agree. Equal sides pass, and a bound given alone is not compared with a default.
    line.check([&options] {
        const std::optional<Bound> &min = options.min, &max = options.max;
        if (min && max && (min->value[0] > max->value[0] || min->value[1] > max->value[1]))
            throw UsageError("--min " + min->text + " is larger than --max " + max->text);
    });
}

// What a zone line names its cap with: the one cell value all the cap's cells in the map hold
// (the code's name, its number when it has no entry, and "locked"), or "?" when the cells are
// None or hold several values.
std::string capKey(const detect::Cap &cap, const keymap::KeyMapCells &map)
{
    // Stays empty until a zone has a cell inside the map, which tells "no cell seen" apart from a
    // cell of value 0.
    std::optional<std::uint8_t> cell;
    // One map row filled with the first cell's value, so that a stretch of a row is compared in
    // one call. It is left unset here and filled before its first use.
    std::array<std::uint8_t, keymap::MapWidth> same;
    for (const detect::Box &zone : cap.zones) {
        // Zones are clipped to the map, so the reads stay within its cells and no stretch is
        // longer than the 320 bytes of same. A zone from column 310 to 330 compares 10 cells,
        // columns 310 to 319.
        const int left = std::max(zone.x, 0), right = std::min(zone.right(), keymap::MapWidth);
        for (int y = std::max(zone.y, 0); y < std::min(zone.bottom(), keymap::MapHeight); ++y) {
            // A zone wholly beside the map has no cells to compare; without this exit the negative
            // length would turn into a huge size.
            if (left >= right)
                break;
            const std::uint8_t *row = map.data() + keymap::cellIndex(left, y);
            if (!cell) {
                cell = *row;
                same.fill(*row);
            }
            // Whole cell bytes are compared, lock included, so a cap with one key locked in just
            // some of its cells gives "?".
            if (std::memcmp(row, same.data(), std::size_t(right - left)) != 0)
                return "?";
        }
    }
    // Code 0 is tested without regard to the lock, so locked None cells give "?" too.
    if (!cell || keymap::keyCellCode(*cell) == 0)
        return "?";
    const int code = keymap::keyCellCode(*cell);
    std::string key = keymap::hasKeyEntry(code) ? keymap::keyName(code) : std::to_string(code);
    if (keymap::keyCellLocked(*cell))
        key += " locked";
    return key;
}

int run(const Options &options, std::ostream &out, std::ostream &err)
{
    // A copy, because the options are const here and the bounds still have to be merged in.
    detect::DetectOptions caps = options.caps;
    if (options.min) {
        caps.minWidth = options.min->value[0];
        caps.minHeight = options.min->value[1];
    }
    if (options.max) {
        caps.maxWidth = options.max->value[0];
        caps.maxHeight = options.max->value[1];
    }
    const PictureAndMap input = readPictureAndMap(options.picture, options.map, err);
    const detect::Detection detection = detect::findCaps(input.picture, caps);
    const std::string name = platform::inputName(options.picture);
    // Printed before the test for an empty result, so the notes reach the user even when the
    // command then fails.
    for (const std::string &note : detect::detectionNotes(input.picture, detection))
        err << "tvk: " << name << ": " << note << "\n";
    if (detection.caps.empty())
        throw CommandError(name + ": no key caps found");

    // Each zone's line, "x y w h KEY # cap N, WxH[, part I of N]", in reading order.
    struct Zone
    {
        detect::Box box;
        // Index into both detection.caps and keys, which therefore have to stay in the same order.
        std::size_t cap;
        std::size_t part;
    };
    std::vector<Zone> zones;
    std::vector<std::string> keys;
    zones.reserve(2 * detection.caps.size());
    keys.reserve(detection.caps.size());
    for (std::size_t n = 0; n < detection.caps.size(); ++n) {
        // Named once per cap over all its zones, so the parts of an L-shaped cap carry the same
        // key.
        keys.push_back(capKey(detection.caps[n], input.map));
        for (std::size_t part = 0; part < detection.caps[n].zones.size(); ++part)
            zones.push_back({detection.caps[n].zones[part], n, part});
    }
    // Only the zones move; the cap and part numbers still follow the detection's order, so they
    // need not rise from line to line. Zones with the same corner keep their earlier order.
    std::stable_sort(zones.begin(), zones.end(), [](const Zone &a, const Zone &b) {
        return a.box.y != b.box.y ? a.box.y < b.box.y : a.box.x < b.box.x;
    });
    keymap::ZoneWriter text;
    text.reserve(48 * zones.size());
    for (const Zone &zone : zones) {
        const detect::Cap &cap = detection.caps[zone.cap];
        text.zone(zone.box.x, zone.box.y, zone.box.w, zone.box.h, keys[zone.cap]);
        text.append(" # cap ");
        // Indexes count from 0 and the text from 1. The size is that of the whole cap, not of this
        // zone: the second zone of the third cap, 30 by 40 overall, reads "# cap 3, 30x40, part 2
        // of 2".
        text.number((long long)zone.cap + 1);
        text.append(", ");
        text.number(cap.bounds.w);
        text.append('x');
        text.number(cap.bounds.h);
        if (cap.zones.size() > 1) {
            text.append(", part ");
            text.number((long long)zone.part + 1);
            text.append(" of ");
            text.number((long long)cap.zones.size());
        }
        text.append('\n');
    }

    if (options.output)
        platform::writeWholeFile(*options.output, text.text().data(), text.text().size());
    else
        out << text.text();
    return 0;
}

} // namespace

const Command DetectCommand = {
    .name = "detect",
    .summary = "find the key caps of a picture and write them as zones",
    .help = Help,
    .setup = setupOf<Options, setup, run>,
};

} // namespace tvk
