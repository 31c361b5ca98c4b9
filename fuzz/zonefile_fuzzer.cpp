// Feeds arbitrary bytes to the zone-file reader of tvk paint. Anything other than a zone list or
// a ZoneFileError is a finding, and so is anything the sanitizers see. Beyond that:
//
// - the same bytes read again give the same zones and warnings, or the same message, and so does
//   the reader that hands each zone on as it reads (readZoneFile);
// - a message is "fuzz.zones:LINE: ..." with a line of the file, short, and valid UTF-8 without
//   control characters (what it shows of the file is escaped);
// - the zones read paint into a key map (every code 0 to 127), and the cells they paint lie
//   inside them; each code without an entry has one warning;
// - the zones written back as tvk zones writes them, as text and as JSON, with codes and with key
//   names, in UTF-8 and in UTF-16 with a byte order mark of either order, read back as the same
//   zones;
// - a UTF-8 file read as UTF-16 (converted, with a byte order mark) reads the same.
#include "keymap/keytable.h"
#include "keymap/keyusage.h"
#include "keymap/zonefile.h"
#include "keymap/zonelist.h"
#include "platform/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::string Name = "fuzz.zones";

struct Outcome
{
    std::optional<keymap::ZoneFile> file;
    std::string message;
};

Outcome parse(std::string_view content)
{
    Outcome outcome;
    try {
        outcome.file = keymap::parseZoneFile(content, Name);
    } catch (const keymap::ZoneFileError &error) {
        outcome.message = error.what();
    }
    return outcome;
}

// The same through readZoneFile, with the zones and warnings it hands on kept in order.
Outcome read(std::string_view content)
{
    struct Keep final : keymap::ZoneSink
    {
        void zone(const keymap::PaintZone &zone) override { file.zones.push_back(zone); }
        void warning(std::string message) override { file.warnings.push_back(std::move(message)); }
        keymap::ZoneFile file;
    };
    Keep keep;
    Outcome outcome;
    try {
        keymap::readZoneFile(content, Name, keep);
        outcome.file = std::move(keep.file);
    } catch (const keymap::ZoneFileError &error) {
        outcome.message = error.what();
    }
    return outcome;
}

bool sameOutcome(const Outcome &a, const Outcome &b)
{
    if (a.file.has_value() != b.file.has_value())
        return false;
    if (!a.file)
        return a.message == b.message;
    return a.file->zones == b.file->zones && a.file->warnings == b.file->warnings;
}

// "fuzz.zones:LINE: ..." or "fuzz.zones:LINE:COLUMN: ..." with 1 <= LINE <= lines, short, and
// nothing in it a terminal acts on.
void checkMessage(const std::string &message, std::size_t lines)
{
    if (message.compare(0, Name.size() + 1, Name + ":") != 0)
        std::abort();
    std::size_t i = Name.size() + 1, line = 0;
    const std::size_t digits = i;
    while (i < message.size() && message[i] >= '0' && message[i] <= '9' && i - digits < 20)
        line = line * 10 + std::size_t(message[i++] - '0');
    if (i == digits || line < 1 || line > lines)
        std::abort();
    // A syntax error names its column too: NAME:LINE:COLUMN: MESSAGE.
    if (message.compare(i, 1, ":") == 0 && i + 1 < message.size() && message[i + 1] >= '1'
        && message[i + 1] <= '9') {
        ++i;
        while (i < message.size() && message[i] >= '0' && message[i] <= '9')
            ++i;
    }
    if (message.compare(i, 2, ": ") != 0)
        std::abort();
    if (message.size() > 1024 || !platform::isUtf8(message))
        std::abort();
    char32_t code = 0;
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t length = platform::utf8Sequence(message, at, code);
        if (code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F)
            || (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E)
            || (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF)
            std::abort();
        at += length;
    }
}

// Paints the zones and checks that every cell painted with something other than 0x00 lies
// inside one of them (worked out in 64 bits, independently of the painting's own clipping).
void checkPainting(const std::vector<keymap::PaintZone> &zones)
{
    keymap::KeyMapCells map {};
    for (const keymap::PaintZone &zone : zones) {
        if (zone.code < 0 || zone.code > keymap::MaxCellCode)
            std::abort();
    }
    keymap::paintZones(map, zones);
    if (zones.size() > 64)
        return;
    for (int y = 0; y < keymap::MapHeight; ++y) {
        for (int x = 0; x < keymap::MapWidth; ++x) {
            if (map[std::size_t(keymap::cellIndex(x, y))] == 0)
                continue;
            bool inside = false;
            for (const keymap::PaintZone &zone : zones) {
                inside = inside
                    || (x >= std::int64_t(zone.x) && x < std::int64_t(zone.x) + zone.w
                        && y >= std::int64_t(zone.y) && y < std::int64_t(zone.y) + zone.h);
            }
            if (!inside)
                std::abort();
        }
    }
}

std::string jsonString(const std::string &text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            json += "\\u00";
            json += Hex[byte >> 4];
            json += Hex[byte & 15];
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// The zones as tvk zones writes them: codes (or key names) and entry texts.
std::string textForm(const std::vector<keymap::PaintZone> &zones, bool names)
{
    std::string text;
    for (const keymap::PaintZone &zone : zones) {
        const bool known = keymap::hasKeyEntry(zone.code);
        text += std::to_string(zone.x) + ' ' + std::to_string(zone.y) + ' ' + std::to_string(zone.w)
            + ' ' + std::to_string(zone.h) + ' '
            + (names && known ? keymap::keyName(zone.code) : std::to_string(zone.code)) + ' '
            + (zone.locked ? "1" : "0") + ' ' + (known ? keymap::keyEntryText(zone.code) : "?")
            + '\n';
    }
    return text;
}

std::string jsonForm(const std::vector<keymap::PaintZone> &zones, bool names)
{
    std::string text = "[";
    for (const keymap::PaintZone &zone : zones) {
        const bool known = keymap::hasKeyEntry(zone.code);
        text += (text.size() == 1 ? "\n  " : ",\n  ");
        text += "{\"x\": " + std::to_string(zone.x) + ", \"y\": " + std::to_string(zone.y)
            + ", \"w\": " + std::to_string(zone.w) + ", \"h\": " + std::to_string(zone.h)
            + ", \"code\": "
            + (names && known ? jsonString(keymap::keyName(zone.code)) : std::to_string(zone.code))
            + ", \"locked\": " + (zone.locked ? "true" : "false")
            + ", \"text\": " + (known ? jsonString(keymap::keyEntryText(zone.code)) : "null") + "}";
    }
    return text + "\n]\n";
}

// Valid UTF-8 as UTF-16 with its byte order mark.
std::string utf16(std::string_view text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const auto unit = [&](char32_t u) {
        const char high = char(u >> 8), low = char(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    char32_t code = 0;
    for (std::size_t i = 0; i < text.size();) {
        i += platform::utf8Sequence(text, i, code);
        if (code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

void checkReadsBack(const std::string &content, const std::vector<keymap::PaintZone> &zones)
{
    const Outcome again = parse(content);
    if (!again.file || again.file->zones != zones)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char *>(data), size);
    const Outcome first = parse(content);
    if (!sameOutcome(first, parse(content)) || !sameOutcome(first, read(content)))
        std::abort();

    // Every '\n' of the file, in UTF-8 or in UTF-16 of either order, holds a byte 0x0A.
    std::size_t lines = 1;
    for (const char c : content)
        lines += c == '\n';
    if (!first.file) {
        checkMessage(first.message, lines);
    } else {
        const std::vector<keymap::PaintZone> &zones = first.file->zones;
        checkPainting(zones);
        // One warning for each code without an entry, at its first zone.
        std::set<int> withoutEntry;
        for (const keymap::PaintZone &zone : zones) {
            if (!keymap::hasKeyEntry(zone.code))
                withoutEntry.insert(zone.code);
        }
        if (withoutEntry != first.file->warnedCodes
            || first.file->warnings.size() != withoutEntry.size())
            std::abort();
        for (const std::string &warning : first.file->warnings)
            checkMessage(warning, lines);
        const std::string text = textForm(zones, false);
        const std::string json = jsonForm(zones, true);
        checkReadsBack(text, zones);
        checkReadsBack(textForm(zones, true), zones);
        checkReadsBack(json, zones);
        checkReadsBack(jsonForm(zones, false), zones);
        checkReadsBack(utf16(text, false), zones);
        checkReadsBack(utf16(json, true), zones);
    }

    // The same text in UTF-16 reads the same, messages included. A UTF-8 byte order mark is no
    // part of the text; a file with a zero byte among its first two is refused as UTF-16
    // without its mark, which it is not once it has one; and a U+0000 first would make the
    // little-endian mark UTF-32's.
    std::string_view utf8 = content;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    const bool zeroFirst
        = (!utf8.empty() && utf8[0] == '\0') || (utf8.size() >= 2 && utf8[1] == '\0');
    if (!zeroFirst && platform::isUtf8(utf8)) {
        if (!sameOutcome(first, parse(utf16(utf8, (size & 1) != 0))))
            std::abort();
    }
    return 0;
}
