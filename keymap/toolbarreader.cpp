#include "toolbarreader.h"

#include "platform/convert.h"
#include "platform/filestream.h"

#include <algorithm>
#include <vector>

namespace keymap {

namespace {

std::int32_t readHeightField(const std::uint8_t *data)
{
    const std::uint32_t value = std::uint32_t(data[0]) | (std::uint32_t(data[1]) << 8)
        | (std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 24);
    return static_cast<std::int32_t>(value);
}

// A file too large to be a key file is refused by its size, which the parsers look at before
// anything else; of such a file only the height field is read. A pipe has no size to go by: it
// is read to its end, one byte past the largest key file at most, and a longer one is known to
// be longer without being read to its end.
struct FileStart
{
    std::vector<std::uint8_t> data;
    std::uint64_t size = 0;
    bool longer = false; // a pipe with more than MaxToolbarFileSize bytes; size is that bound + 1
};

// `first`: what a pipe has given already, its first bytes.
FileStart readFileStart(platform::FileReader &reader, std::vector<std::uint8_t> first = {})
{
    FileStart start;
    if (!reader.regular()) {
        start.data = std::move(first);
        const std::size_t have = std::min(start.data.size(), MaxToolbarFileSize + 1);
        start.data.resize(MaxToolbarFileSize + 1);
        start.data.resize(have + reader.read(start.data.data() + have, start.data.size() - have));
        start.size = start.data.size();
        start.longer = start.size > MaxToolbarFileSize;
        if (start.longer)
            start.data.resize(4);
        return start;
    }
    start.size = reader.size();
    start.data.resize(start.size > MaxToolbarFileSize ? 4 : std::size_t(start.size));
    start.data.resize(reader.read(start.data.data(), start.data.size()));
    if (start.size <= MaxToolbarFileSize && start.data.size() != start.size)
        throw platform::ReadError();
    return start;
}

std::string sizeText(std::uint64_t size, bool longer = false)
{
    return longer ? "more than " + std::to_string(size - 1) + " bytes"
                  : std::to_string(size) + " bytes";
}

KeyFile parseToolbar(const std::uint8_t *data, std::size_t available, std::uint64_t size,
                     const std::string &name, bool longer = false)
{
    if (size < 4 || available < 4)
        throw FileFormatError(name + ": " + sizeText(size) + ", too short for a toolbar file");
    const std::int32_t height = readHeightField(data);
    if (height < 1 || height > MapHeight) {
        throw FileFormatError(name + ": height field " + std::to_string(height)
                              + " is not 1 to 120, not a toolbar file");
    }
    const std::size_t expected = toolbarFileSize(height);
    if (size != expected || available != expected) {
        throw FileFormatError(name + ": " + sizeText(size, longer) + ", but a toolbar of "
                              + std::to_string(height) + " rows has 4 + 960 * "
                              + std::to_string(height) + " = " + sizeText(expected));
    }
    KeyFile file;
    file.kind = KeyFileKind::Toolbar;
    file.rows = height;
    const std::size_t count = static_cast<std::size_t>(height) * MapWidth;
    const std::uint8_t *pixels = data + 4;
    for (std::size_t i = 0; i < count; ++i)
        file.pixels[i] = static_cast<std::uint16_t>(pixels[2 * i] | (pixels[2 * i + 1] << 8));
    const std::uint8_t *cells = pixels + 2 * count;
    for (std::size_t i = 0; i < count; ++i)
        file.cells[i] = cells[i];
    return file;
}

KeyFile parseKey(const std::uint8_t *data, std::size_t available, std::uint64_t size,
                 const std::string &name, bool longer = false)
{
    if (size == MapCells && available == MapCells) {
        // 38,400 is never 4 + 960 * H, so the size alone tells a map file.
        KeyFile file;
        file.kind = KeyFileKind::Map;
        file.rows = MapHeight;
        for (std::size_t i = 0; i < available; ++i)
            file.cells[i] = data[i];
        return file;
    }
    if (available >= 4) {
        const std::int32_t height = readHeightField(data);
        if (height >= 1 && height <= MapHeight)
            return parseToolbar(data, available, size, name, longer);
    }
    throw FileFormatError(name + ": " + sizeText(size, longer)
                          + ", neither a map file (38400 bytes) nor a toolbar file "
                            "(4 + 960 * H bytes for a height field H of 1 to 120)");
}

} // namespace

KeyFile parseToolbarFile(const std::uint8_t *data, std::size_t size, const std::string &name)
{
    return parseToolbar(data, size, size, name);
}

KeyFile parseKeyFile(const std::uint8_t *data, std::size_t size, const std::string &name)
{
    return parseKey(data, size, size, name);
}

KeyMapCells readKeyMapFile(const std::string &path)
{
    KeyMapCells cells {};
    readKeyMapFile(path, cells);
    return cells;
}

void readKeyMapFile(const std::string &path, KeyMapCells &cells)
{
    platform::FileReader reader(path);
    std::uint64_t size = 0;
    std::size_t count = 0;
    bool longer = false;
    // A byte more than a map after it tells a map from anything longer without reading all of
    // it.
    const auto readCells = [&] {
        count = reader.read(cells.data(), cells.size());
        std::uint8_t more = 0;
        if (count == cells.size() && reader.read(&more, 1) == 1)
            ++count;
    };
    if (reader.regular()) {
        size = reader.size();
        if (size == std::uint64_t(MapCells))
            readCells();
    } else {
        readCells();
        size = count;
        longer = size > std::uint64_t(MapCells);
    }
    if (size != std::uint64_t(MapCells) || count != std::size_t(MapCells)) {
        const std::string text = longer
            ? "more than " + platform::groupedDigits(MapCells) + " bytes"
            : platform::groupedDigits(size) + (size == 1 ? " byte" : " bytes");
        throw FileFormatError(platform::inputName(path) + " is not a key map (" + text
                                  + "; a key map has " + platform::groupedDigits(MapCells) + ")",
                              path);
    }
}

KeyFile readToolbarFile(const std::string &path)
{
    platform::FileReader reader(path);
    const auto start = readFileStart(reader);
    return parseToolbar(start.data.data(), start.data.size(), start.size, platform::inputName(path),
                        start.longer);
}

KeyFile readToolbarFile(platform::FileReader &reader, std::vector<std::uint8_t> first)
{
    const auto start = readFileStart(reader, std::move(first));
    return parseToolbar(start.data.data(), start.data.size(), start.size,
                        platform::inputName(reader.path()), start.longer);
}

KeyFile readKeyFile(const std::string &path)
{
    platform::FileReader reader(path);
    const auto start = readFileStart(reader);
    return parseKey(start.data.data(), start.data.size(), start.size, platform::inputName(path),
                    start.longer);
}

} // namespace keymap
