// Fuzzes tvk layout's whole path: reading, fitting, binding, the zones and the map, the zone
// file and the drawing (through a font of solid blocks, the font engine being no part of the
// model), and checks what the manual promises of what comes out: a toolbar of 1 to 120 rows,
// every zone inside it, the zone file read back by tvk paint's reader as the same zones with
// no warning, decals and ghosts unbound.
//
// An input that starts as JSON does ('[', '{' or white space) is read as a layout's text, as
// the layouts it is seeded with are; any other is the recipe of a layout built from the
// format's own properties and legends, so that the fuzzer spends its time on layouts rather
// than on JSON's syntax.
#include "layout/layoutbinding.h"
#include "layout/layoutdrawing.h"
#include "layout/layoutfit.h"
#include "layout/layoutreader.h"
#include "layout/layoutzones.h"

#include "keymap/keymap.h"
#include "keymap/zonefile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class BlockFont : public layout::LegendFont
{
public:
    int sizeFor(int wanted) override
    {
        // A bitmap font's few strikes.
        for (const int size : {20, 14, 10, 8, 6})
            if (size <= wanted)
                return size;
        return 6;
    }
    layout::FontMetrics metrics(int size) override { return {size - 1, 1}; }
    std::optional<layout::GlyphImage> glyph(char32_t c, int size) override
    {
        if (c >= 0x2000)
            return std::nullopt;
        layout::GlyphImage g;
        g.width = size / 2;
        g.height = size;
        g.top = size - 1;
        g.advance = g.width + 1;
        g.ink.assign(std::size_t(g.width * g.height), 1);
        return g;
    }
};

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "layout_fuzzer: %s\n", what);
    std::abort();
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[(c >> 4) & 15];
            out += "0123456789abcdef"[c & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string number(FuzzedDataProvider &data)
{
    static const char *const Edges[]
        = {"0",  "-0",  "1e308", "-1e308", "1e-20", "1e300", "-1.7e308", "180",
           "90", "-45", "0.5",   "1e15",   "360",   "12",    "1e-300"};
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return Edges[data.ConsumeIntegralInRange<std::size_t>(0, std::size(Edges) - 1)];
    case 1: {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", data.ConsumeFloatingPoint<double>());
        // A value JSON cannot write (infinity, not a number) is left to the text path.
        return std::string(text).find_first_of("ni") == std::string::npos ? text : "1";
    }
    default:
        // Quarter units, as layouts use them.
        return std::to_string(data.ConsumeIntegralInRange(-12, 60) / 4.0);
    }
}

std::string legends(FuzzedDataProvider &data)
{
    static const char *const Legends[] = {
        "Esc",
        "Enter",
        "Shift",
        "Ctrl",
        "Alt",
        "5",
        "7\nHome",
        "!\n1",
        "Num Lock",
        "+",
        ".",
        "",
        "KBD_kp5",
        "KBD_EXIT locked",
        "KBD_LAST",
        "&uarr;",
        "&#8679;",
        "\xE2\x87\xA7",
        "\xE2\x8C\x98",
        "Page\nUp",
        "A very long legend indeed",
        "Q\n\n\n\nPlay",
        "F10",
        "Delete\nInsert",
        "<\n.",
        "Z\nUndo",
        "\xE2\x86\x90 Backspace",
        "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
    };
    if (data.ConsumeBool())
        return quoted(data.ConsumeRandomLengthString(24));
    return quoted(Legends[data.ConsumeIntegralInRange<std::size_t>(0, std::size(Legends) - 1)]);
}

std::string properties(FuzzedDataProvider &data)
{
    static const char *const Numbers[]
        = {"x", "y", "w", "h", "x2", "y2", "w2", "h2", "r", "rx", "ry", "a", "f", "f2"};
    std::string object = "{";
    const int count = data.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < count; ++i) {
        if (i)
            object += ", ";
        switch (data.ConsumeIntegralInRange(0, 6)) {
        case 0:
            object
                += "\"c\": \"#" + std::to_string(100 + data.ConsumeIntegralInRange(0, 899)) + "\"";
            break;
        case 1:
            object += "\"t\": \"#000000\\n#ff0000\"";
            break;
        case 2:
            object += std::string(data.ConsumeBool() ? "\"d\"" : "\"g\"") + ": "
                + (data.ConsumeBool() ? "true" : "false");
            break;
        case 3:
            object += "\"fa\": [" + std::to_string(data.ConsumeIntegralInRange(0, 9)) + ", "
                + std::to_string(data.ConsumeIntegralInRange(0, 9)) + "]";
            break;
        case 4:
            object += "\"a\": " + std::to_string(data.ConsumeIntegralInRange(0, 7));
            break;
        default:
            object += std::string("\"")
                + Numbers[data.ConsumeIntegralInRange<std::size_t>(0, std::size(Numbers) - 1)]
                + "\": " + number(data);
            break;
        }
    }
    return object + "}";
}

// A layout's JSON built from the recipe.
std::string layoutOf(FuzzedDataProvider &data)
{
    std::string text = data.ConsumeBool() ? "[{\"backcolor\": \"#203040\"}" : "[";
    const int rows = data.ConsumeIntegralInRange(1, 8);
    for (int row = 0; row < rows && data.remaining_bytes(); ++row) {
        text += text.size() > 1 ? ", [" : "[";
        const int items = data.ConsumeIntegralInRange(0, 20);
        for (int i = 0; i < items; ++i) {
            if (i)
                text += ", ";
            text += data.ConsumeIntegralInRange(0, 2) == 0 ? properties(data) : legends(data);
        }
        text += "]";
    }
    return text + "]";
}

void check(const std::string &text, std::optional<int> height, bool lock)
{
    layout::LayoutReading reading;
    layout::FittedLayout fitted;
    layout::LayoutBinding binding;
    try {
        reading = layout::readLayout(text, "fuzz.json");
        fitted = layout::fitLayout(reading.layout, height, "fuzz.json");
        binding = layout::bindLayout(reading.layout, {lock}, "fuzz.json");
    } catch (const layout::LayoutError &) {
        return;
    }
    const layout::KeyboardLayout &board = reading.layout;
    if (fitted.rows < 1 || fitted.rows > layout::MaxToolbarRows)
        broken("a toolbar of no rows or of more than 120");
    if (height && fitted.rows != *height)
        broken("a toolbar not of the height asked for");
    if (fitted.keys.size() != board.keys.size() || binding.keys.size() != board.keys.size())
        broken("keys lost between reading, fitting and binding");
    for (std::size_t i = 0; i < board.keys.size(); ++i) {
        const bool notAKey = board.keys[i].decal || board.keys[i].ghost;
        if (notAKey != (binding.keys[i].source == layout::BindingSource::NotAKey))
            broken("a decal or a ghost bound, or a key taken for one");
    }
    const std::vector<keymap::PaintZone> zones = layout::layoutZones(fitted, binding);
    for (const keymap::PaintZone &zone : zones) {
        if (zone.w <= 0 || zone.h <= 0 || zone.x < 0 || zone.y < 0
            || zone.x + zone.w > keymap::MapWidth || zone.y + zone.h > fitted.rows)
            broken("a zone outside the toolbar");
    }
    // The zone file, read back as tvk paint reads it, is the same zones, without a warning.
    const std::string zoneText = layout::layoutZoneText(board, fitted, binding);
    try {
        const keymap::ZoneFile file = keymap::parseZoneFile(zoneText, "fuzz.zones");
        if (!(file.zones == zones))
            broken("the zone file reads back as other zones");
        if (!file.warnings.empty())
            broken("the zone file reads back with a warning");
    } catch (const keymap::ZoneFileError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        broken("the zone file cannot be read back");
    }
    layout::layoutMap(fitted, binding);
    BlockFont font;
    std::vector<std::string> notes;
    const image::TBitmap picture = layout::drawLayout(board, fitted, binding, font, &notes);
    if (picture.Width() != keymap::MapWidth || picture.Height() != fitted.rows)
        broken("a picture not of the toolbar's size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The last byte picks a height, so that both fitting paths are taken, and the lock.
    const std::uint8_t last = data[size - 1];
    const std::optional<int> height = last % 3 ? std::optional<int>(1 + last % 120) : std::nullopt;
    const char first = static_cast<char>(data[0]);
    if (first == '[' || first == '{' || first == ' ' || first == '\n' || first == '\t') {
        check(std::string(reinterpret_cast<const char *>(data), size), height, size % 2 == 0);
        return 0;
    }
    FuzzedDataProvider recipe(data, size);
    check(layoutOf(recipe), height, size % 2 == 0);
    return 0;
}
