// Fuzzes the keyboard-layout reader with everything after it that a layout reaches: fitting,
// binding, the zones, the map and the drawing (through a font of solid blocks, the font engine
// being no part of the model).
#include "layout/layoutbinding.h"
#include "layout/layoutdrawing.h"
#include "layout/layoutfit.h"
#include "layout/layoutreader.h"
#include "layout/layoutzones.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class BlockFont : public layout::LegendFont
{
public:
    int sizeFor(int wanted) override { return wanted < 6 ? 6 : wanted > 20 ? 20 : wanted; }
    layout::FontMetrics metrics(int size) override { return {size - 1, 1}; }
    std::optional<layout::GlyphImage> glyph(char32_t c, int size) override
    {
        if (c == U'\uFFFD')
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        const layout::LayoutReading reading = layout::readLayout(text, "fuzz.json");
        // The last byte picks a height, so that both fitting paths are taken.
        const std::optional<int> height = size && data[size - 1] % 3
            ? std::optional<int>(1 + data[size - 1] % 120)
            : std::nullopt;
        const layout::FittedLayout fitted = layout::fitLayout(reading.layout, height, "fuzz.json");
        const layout::LayoutBinding binding = layout::bindLayout(reading.layout, {size % 2 == 0});
        layout::layoutMap(fitted, binding);
        layout::layoutZoneText(reading.layout, fitted, binding);
        BlockFont font;
        layout::drawLayout(reading.layout, fitted, binding, font);
    } catch (const layout::LayoutError &) { }
    return 0;
}
