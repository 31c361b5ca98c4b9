#pragma once

#include "keymap.h"
#include "platform/errors.h"
#include "platform/filestream.h"
#include "toolbarfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reading the editor's two key files back: the toolbar file (height, RGB565 pixels, key cells)
// and the map file (38,400 raw key cells). The editor itself only writes them; the command-line
// companion reads them to check, review and turn a toolbar back into editable files.
namespace keymap {

// A file that is not what it has to be. The message says what is wrong with it.
class FileFormatError : public platform::Error
{
public:
    using platform::Error::Error;
};

enum class KeyFileKind { Map, Toolbar };

// The content of a map or toolbar file. Rows from `rows` on are zero in both buffers; a map file
// has all 120 rows and no pixels.
struct KeyFile
{
    KeyFileKind kind = KeyFileKind::Map;
    int rows = 0;
    ToolbarPixelBuffer pixels {};
    KeyMapCells cells {};
};

constexpr std::size_t toolbarFileSize(int rows)
{
    return 4 + 960 * static_cast<std::size_t>(rows);
}
constexpr std::size_t MaxToolbarFileSize = toolbarFileSize(MapHeight);

// The RGB565 value widened to 0x00BBGGRR by repeating each field's top bits in the low bits, so
// that black stays black, white stays white and toRgb565 gives the value back.
constexpr std::uint32_t fromRgb565(std::uint16_t value)
{
    const std::uint32_t r5 = (value >> 11) & 0x1F;
    const std::uint32_t g6 = (value >> 5) & 0x3F;
    const std::uint32_t b5 = value & 0x1F;
    const std::uint32_t red = (r5 << 3) | (r5 >> 2);
    const std::uint32_t green = (g6 << 2) | (g6 >> 4);
    const std::uint32_t blue = (b5 << 3) | (b5 >> 2);
    return red | (green << 8) | (blue << 16);
}

// Parses a whole toolbar file. Throws FileFormatError, naming `name`, when its height field is
// not 1 to 120 or its size is not 4 + 960 * H.
KeyFile parseToolbarFile(const std::uint8_t *data, std::size_t size, const std::string &name);

// Tells a map file (exactly 38,400 bytes) from a toolbar file (4 + 960 * H bytes for its height
// field H) and parses it. Throws FileFormatError for anything else.
KeyFile parseKeyFile(const std::uint8_t *data, std::size_t size, const std::string &name);

// Reads a file that must be a key map: exactly 38,400 bytes. Anything else, a toolbar file
// included, is refused with FileFormatError "NAME is not a key map (N bytes; a key map has
// 38,400)", before a byte of it is used. Also FileOpenError and ReadError.
KeyMapCells readKeyMapFile(const std::string &path);
// The same, read straight into `cells`, which may hold part of the file when it throws.
void readKeyMapFile(const std::string &path, KeyMapCells &cells);

// Reads and parses a toolbar file; also FileOpenError and ReadError.
KeyFile readToolbarFile(const std::string &path);
// The same for a pipe or standard input whose first bytes, `first`, were read already to tell
// what it holds.
KeyFile readToolbarFile(platform::FileReader &reader, std::vector<std::uint8_t> first);
// Reads and parses a map or toolbar file; also FileOpenError and ReadError.
KeyFile readKeyFile(const std::string &path);

} // namespace keymap
