#include "platform/escape.h"

#include "platform/utf8.h"

namespace platform {

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// Characters a terminal would act on or not show: C1 controls, the marks that reorder or hide
// text, the line and paragraph separators, the byte order mark and the tag characters.
bool isHidden(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || (code >= 0x200B && code <= 0x200F)
        || (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069)
        || code == 0xFEFF || (code >= 0xE0000 && code <= 0xE007F);
}

void appendHex(std::string &out, char32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += Hex[(value >> shift) & 15];
}

} // namespace

std::string excerpt(std::string_view bytes, std::size_t limit, bool quoted, bool more)
{
    // The dots of a cut text take three of the characters shown.
    const std::size_t room = limit == NoExcerptLimit || limit < 3 ? limit : limit - 3;
    std::string out;
    std::size_t shown = 0, cut = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        std::size_t length = utf8Sequence(bytes, i, code);
        std::string piece;
        if (length == 0) {
            piece = "\\x";
            appendHex(piece, static_cast<unsigned char>(bytes[i]), 2);
            length = 1;
        } else if (code == '\t' || code == '\n' || code == '\r') {
            piece = {'\\', code == '\t' ? 't' : code == '\n' ? 'n' : 'r'};
        } else if (code < 0x20 || code == 0x7F) {
            piece = "\\x";
            appendHex(piece, code, 2);
        } else if (isHidden(code)) {
            piece = code > 0xFFFF ? "\\U" : "\\u";
            appendHex(piece, code, code > 0xFFFF ? 8 : 4);
        } else if (quoted && (code == '"' || code == '\\')) {
            piece = {'\\', char(code)};
        } else {
            piece.assign(bytes.substr(i, length));
        }
        const std::size_t width = piece[0] == '\\' ? piece.size() : 1;
        if (limit != NoExcerptLimit && shown + width > limit) {
            out.resize(cut);
            return out + "...";
        }
        out += piece;
        shown += width;
        if (room == NoExcerptLimit || shown <= room)
            cut = out.size();
        i += length;
    }
    if (more) {
        if (room != NoExcerptLimit && shown > room)
            out.resize(cut);
        out += "...";
    }
    return out;
}

} // namespace platform
