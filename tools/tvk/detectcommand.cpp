// detect: the key caps of a picture written as a zone file, named from a key map where it binds
// them, for the user to complete and paint.
#include "commands.h"

#include "detect/capfinder.h"
#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/zonefile.h"
#include "platform/filestream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace tvk {

namespace {

// The words of a size bound as given, "W H".
std::string boundText(const CommandLine &line, const std::string &option)
{
    std::string text;
    for (const std::string &word : line.values(option))
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// A size bound, W H. Sides beyond any picture's are refused, not clamped, so that a typing
// mistake is told.
std::pair<int, int> sizeBound(const CommandLine &line, const std::string &option)
{
    constexpr int LargestSide = 1 << 20;
    const std::vector<std::string> &words = line.values(option);
    const auto w = words.size() == 2 ? wholeNumberIn(words[0], 1, LargestSide) : std::nullopt;
    const auto h = words.size() == 2 ? wholeNumberIn(words[1], 1, LargestSide) : std::nullopt;
    if (!w || !h)
        throw UsageError(option + " is \"" + boundText(line, option)
                         + "\", not W H with W and H from 1 to " + std::to_string(LargestSide));
    return {*w, *h};
}

detect::DetectOptions detectOptions(const CommandLine &line)
{
    detect::DetectOptions options;
    if (line.has("--tolerance")) {
        const auto tolerance = wholeNumberIn(line.value("--tolerance"), 0, 255);
        if (!tolerance)
            throw UsageError("--tolerance is \"" + line.value("--tolerance")
                             + "\", not a whole number from 0 to 255");
        options.tolerance = *tolerance;
    }
    if (line.has("--min"))
        std::tie(options.minWidth, options.minHeight) = sizeBound(line, "--min");
    if (line.has("--max"))
        std::tie(options.maxWidth, options.maxHeight) = sizeBound(line, "--max");
    if (line.has("--min") && line.has("--max")
        && (options.minWidth > options.maxWidth || options.minHeight > options.maxHeight))
        throw UsageError("--min " + boundText(line, "--min") + " is larger than --max "
                         + boundText(line, "--max"));
    return options;
}

// What a zone line names its cap with: the one cell value all the cap's cells in the map hold
// (the code's name, its number when it has no entry, and "locked"), or "?" when the cells are
// None or hold several values.
std::string capKey(const detect::Cap &cap, const keymap::KeyMapCells &map)
{
    std::optional<std::uint8_t> cell;
    std::array<std::uint8_t, keymap::MapWidth> same;
    for (const detect::Box &zone : cap.zones) {
        const int left = std::max(zone.x, 0), right = std::min(zone.right(), keymap::MapWidth);
        for (int y = std::max(zone.y, 0); y < std::min(zone.bottom(), keymap::MapHeight); ++y) {
            if (left >= right)
                break;
            const std::uint8_t *row = map.data() + keymap::cellIndex(left, y);
            if (!cell) {
                cell = *row;
                same.fill(*row);
            }
            if (std::memcmp(row, same.data(), std::size_t(right - left)) != 0)
                return "?";
        }
    }
    if (!cell || keymap::keyCellCode(*cell) == 0)
        return "?";
    const int code = keymap::keyCellCode(*cell);
    std::string key = keymap::hasKeyEntry(code) ? keymap::keyName(code) : std::to_string(code);
    if (keymap::keyCellLocked(*cell))
        key += " locked";
    return key;
}

} // namespace

int runDetect(const CommandLine &line, std::ostream &out, std::ostream &err)
{
    requireArguments(line, 1);
    const detect::DetectOptions options = detectOptions(line);
    const PictureAndMap input = readPictureAndMap(line, err);
    const detect::Detection detection = detect::findCaps(input.picture, options);
    const std::string &path = line.arguments[0];
    const std::string name = platform::inputName(path);
    for (const std::string &note : detect::detectionNotes(input.picture, detection))
        err << "tvk: " << name << ": " << note << "\n";
    if (detection.caps.empty())
        throw CommandError(name + ": no key caps found");

    // Each zone's line, "x y w h KEY # cap N, WxH[, part I of N]", in reading order.
    struct Zone
    {
        detect::Box box;
        std::size_t cap;
        std::size_t part;
    };
    std::vector<Zone> zones;
    std::vector<std::string> keys;
    zones.reserve(2 * detection.caps.size());
    keys.reserve(detection.caps.size());
    for (std::size_t n = 0; n < detection.caps.size(); ++n) {
        keys.push_back(capKey(detection.caps[n], input.map));
        for (std::size_t part = 0; part < detection.caps[n].zones.size(); ++part)
            zones.push_back({detection.caps[n].zones[part], n, part});
    }
    std::stable_sort(zones.begin(), zones.end(), [](const Zone &a, const Zone &b) {
        return a.box.y != b.box.y ? a.box.y < b.box.y : a.box.x < b.box.x;
    });
    keymap::ZoneWriter text;
    text.reserve(48 * zones.size());
    for (const Zone &zone : zones) {
        const detect::Cap &cap = detection.caps[zone.cap];
        text.zone(zone.box.x, zone.box.y, zone.box.w, zone.box.h, keys[zone.cap]);
        text.append(" # cap ");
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

    if (line.has("-o"))
        platform::writeWholeFile(line.value("-o"), text.text().data(), text.text().size());
    else
        out << text.text();
    return 0;
}

} // namespace tvk
