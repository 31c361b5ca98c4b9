// detect: the key caps of a picture written as a zone file, named from a key map where it binds
// them, for the user to complete and paint.
#include "commands.h"

#include "detect/capfinder.h"
#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "platform/filestream.h"

#include <charconv>
#include <optional>
#include <sstream>

namespace tvk {

namespace {

std::optional<int> wholeNumber(std::string_view text, int lowest, int highest)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || error != std::errc() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// A size bound, WxH. Sides beyond any picture's are refused, not clamped, so that a typing
// mistake is told.
std::pair<int, int> sizeBound(const CommandLine &line, const std::string &option)
{
    constexpr int LargestSide = 1 << 20;
    const std::string text = line.value(option);
    const auto cross = text.find('x');
    const auto w = wholeNumber(std::string_view(text).substr(0, cross), 1, LargestSide);
    const auto h = cross == std::string::npos
        ? std::nullopt
        : wholeNumber(std::string_view(text).substr(cross + 1), 1, LargestSide);
    if (!w || !h)
        throw UsageError(option + " is \"" + text + "\", not WxH with W and H from 1 to "
                         + std::to_string(LargestSide));
    return {*w, *h};
}

detect::DetectOptions detectOptions(const CommandLine &line)
{
    detect::DetectOptions options;
    if (line.has("--tolerance")) {
        const auto tolerance = wholeNumber(line.value("--tolerance"), 0, 255);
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
        throw UsageError("--min " + line.value("--min") + " is larger than --max "
                         + line.value("--max"));
    return options;
}

// What a zone line names its cap with: the one cell value all the cap's cells in the map hold
// (the code's name, its number when it has no entry, and "locked"), or "?" when the cells are
// None or hold several values.
std::string capKey(const detect::Cap &cap, const keymap::KeyMapCells &map)
{
    std::optional<std::uint8_t> cell;
    for (const detect::Box &zone : cap.zones) {
        for (int y = std::max(zone.y, 0); y < std::min(zone.bottom(), keymap::MapHeight); ++y) {
            for (int x = std::max(zone.x, 0); x < std::min(zone.right(), keymap::MapWidth); ++x) {
                const std::uint8_t value = map[std::size_t(keymap::cellIndex(x, y))];
                if (cell && *cell != value)
                    return "?";
                cell = value;
            }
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

std::string boxText(const detect::Box &box)
{
    return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.w) + "x"
        + std::to_string(box.h);
}

} // namespace

int runDetect(const CommandLine &line, std::ostream &out, std::ostream &err)
{
    requireArguments(line, 1);
    const detect::DetectOptions options = detectOptions(line);
    const PictureAndMap input = readPictureAndMap(line, err);
    const detect::Detection detection = detect::findCaps(input.picture, options);
    const std::string &path = line.arguments[0];
    const std::string name = path == platform::StandardStreamName ? "(standard input)" : path;
    if (detection.caps.empty())
        throw CommandError(name + ": no key caps found");
    for (const detect::Box &box : detection.leftOut)
        err << "tvk: " << name << ": the cap at " << boxText(box)
            << " overlaps a larger one and is left out\n";

    struct Line
    {
        detect::Box zone;
        std::string text;
    };
    std::vector<Line> lines;
    for (std::size_t n = 0; n < detection.caps.size(); ++n) {
        const detect::Cap &cap = detection.caps[n];
        const std::string key = capKey(cap, input.map);
        for (std::size_t part = 0; part < cap.zones.size(); ++part) {
            const detect::Box &z = cap.zones[part];
            std::string text = std::to_string(z.x) + " " + std::to_string(z.y) + " "
                + std::to_string(z.w) + " " + std::to_string(z.h) + " " + key + " # cap "
                + std::to_string(n + 1) + ", " + std::to_string(cap.bounds.w) + "x"
                + std::to_string(cap.bounds.h);
            if (cap.zones.size() > 1)
                text += ", part " + std::to_string(part + 1) + " of "
                    + std::to_string(cap.zones.size());
            lines.push_back({z, text + "\n"});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return a.zone.y != b.zone.y ? a.zone.y < b.zone.y : a.zone.x < b.zone.x;
    });
    std::string text;
    for (const Line &l : lines)
        text += l.text;

    if (line.has("-o"))
        platform::writeWholeFile(line.value("-o"), text.data(), text.size());
    else
        out << text;
    return 0;
}

} // namespace tvk
