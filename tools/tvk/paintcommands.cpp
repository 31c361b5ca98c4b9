// paint, at and convert: key maps from zone files, the hover readout of one cell, and pictures
// turned into the BMP the editor opens.
#include "commands.h"

#include "image/picture.h"
#include "keymap/zonefile.h"
#include "pictureinput.h"

#include "image/bmpwriter.h"
#include "keymap/keymap.h"
#include "keymap/toolbarreader.h"
#include "keymap/zonelist.h"
#include "platform/errors.h"
#include "platform/filestream.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace tvk {

namespace {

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
        // Digits in groups of three, as sizes are written in messages.
        const std::string digits = std::to_string(reader.size());
        for (std::size_t i = 0; i < digits.size(); ++i)
            size += (i > 0 && (digits.size() - i) % 3 == 0 ? "," : "") + digits.substr(i, 1);
        size += " bytes; ";
    }
    throw CommandError(platform::inputName(path) + ": too large for a zone file (" + size
                       + "the limit is " + std::to_string(MaxZoneFileBytes >> 20) + " MiB)");
}

// A decimal integer, as a position on the command line is written. One too large for any
// integer type is still a position, far outside the cells, and reads as the largest one of its
// sign.
std::optional<std::int64_t> wholeNumber(const std::string &text)
{
    std::int64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        value = text.front() == '-' ? INT64_MIN : INT64_MAX;
    return value;
}

} // namespace

int runPaint(const CommandLine &line, std::ostream &, std::ostream &err)
{
    if (line.arguments.empty())
        throw UsageError("missing ZONES");
    if (!line.has("-o"))
        throw UsageError("missing -o OUT.map");
    const std::string output = line.value("-o");

    // Every file is read and checked before anything is painted, so that one bad line leaves
    // no output behind.
    std::vector<keymap::ZoneFile> files;
    for (const auto &path : line.arguments) {
        const std::string name = platform::inputName(path);
        files.push_back(keymap::parseZoneFile(readZoneFile(path), name));
    }
    keymap::KeyMapCells map {};
    if (line.has("-m"))
        map = keymap::readKeyMapFile(line.value("-m"));
    for (const auto &file : files) {
        for (const auto &warning : file.warnings)
            err << "tvk: " << warning << '\n';
        keymap::paintZones(map, file.zones);
    }
    keymap::saveMapFile(map, output);
    return 0;
}

int runAt(const CommandLine &line, std::ostream &out, std::ostream &)
{
    requireArguments(line, 3);
    const auto x = wholeNumber(line.arguments[1]);
    const auto y = wholeNumber(line.arguments[2]);
    if (!x)
        throw UsageError("X is \"" + line.arguments[1] + "\", not a whole number");
    if (!y)
        throw UsageError("Y is \"" + line.arguments[2] + "\", not a whole number");

    const std::string &path = line.arguments[0];
    const keymap::KeyFile file = keymap::readKeyFile(path);
    if (*x < 0 || *x >= keymap::MapWidth || *y < 0 || *y >= file.rows) {
        const std::string area = file.kind == keymap::KeyFileKind::Map
            ? "the key map's 320 x 120 cells"
            : "the toolbar's 320 x " + std::to_string(file.rows) + " cells";
        throw CommandError(path + ": " + line.arguments[1] + ":" + line.arguments[2]
                           + " lies outside " + area);
    }
    // The editor's own readout: a code without an entry fails as the key list does.
    out << keymap::hoverText(file.cells, int(*x), int(*y)) << '\n';
    return 0;
}

int runConvert(const CommandLine &line, std::ostream &, std::ostream &err)
{
    requireArguments(line, 1);
    if (!line.has("-o"))
        throw UsageError("missing -o OUT.bmp");
    const std::string &path = line.arguments[0];
    const image::TBitmap picture = readPicture(path, err);
    warnAboutSize(picture, path, err); // as build gives them

    // Written row by row, an indexed picture's pixels as their colours: beside the picture,
    // the command holds one row of the file.
    image::writeBmpFile(line.value("-o"), picture, image::BmpPixels::TrueColor);
    return 0;
}

} // namespace tvk
