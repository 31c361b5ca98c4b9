// Feeds arbitrary bytes to the readers of the map and toolbar files, and the zones of whatever
// they accept to the zone cover. A file that is taken must give back its own bytes when written
// out again, its zones must cover exactly its cells, and anything else than a parsed file or a
// FileFormatError is a finding, as is anything the sanitizers see.
#include "keymap/toolbarreader.h"
#include "keymap/zones.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The bytes of a parsed file as the editor writes them.
std::vector<std::uint8_t> bytesOf(const keymap::KeyFile &file)
{
    std::vector<std::uint8_t> bytes;
    if (file.kind == keymap::KeyFileKind::Map)
        return {file.cells.begin(), file.cells.end()};
    const auto rows = static_cast<std::uint32_t>(file.rows);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(std::uint8_t(rows >> shift));
    const std::size_t count = std::size_t(file.rows) * keymap::MapWidth;
    for (std::size_t i = 0; i < count; ++i) {
        bytes.push_back(std::uint8_t(file.pixels[i]));
        bytes.push_back(std::uint8_t(file.pixels[i] >> 8));
    }
    bytes.insert(bytes.end(), file.cells.begin(), file.cells.begin() + std::ptrdiff_t(count));
    return bytes;
}

void checkZones(const keymap::KeyFile &file)
{
    keymap::KeyMapCells covered {};
    for (const keymap::Zone &zone : keymap::coverZones(file.cells, file.rows)) {
        for (int y = zone.rect.y; y < zone.rect.bottom(); ++y)
            for (int x = zone.rect.x; x < zone.rect.right(); ++x) {
                std::uint8_t &cell = covered[std::size_t(keymap::cellIndex(x, y))];
                if (cell != 0 || zone.cell == 0)
                    std::abort(); // zones overlap, or one holds None
                cell = zone.cell;
            }
    }
    if (covered != file.cells)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    bool toolbar = false;
    try {
        const keymap::KeyFile file = keymap::parseToolbarFile(data, size, "fuzz");
        toolbar = true;
        if (file.kind != keymap::KeyFileKind::Toolbar || file.rows < 1 || file.rows > 120)
            std::abort();
    } catch (const keymap::FileFormatError &) { }
    try {
        const keymap::KeyFile file = keymap::parseKeyFile(data, size, "fuzz");
        if ((file.kind == keymap::KeyFileKind::Toolbar) != toolbar)
            std::abort(); // the two readers disagree
        const std::vector<std::uint8_t> again = bytesOf(file);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
            std::abort();
        checkZones(file);
    } catch (const keymap::FileFormatError &) {
        if (toolbar)
            std::abort();
    }
    return 0;
}
