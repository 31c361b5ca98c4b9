#include "messages.h"

#include "platform/errors.h"
#include "platform/filestream.h"

#include <cstdint>
#include <cstdio>

namespace tvk {

namespace {

// The length of the UTF-8 sequence that starts at `text[at]`, or 0 when it is not one.
std::size_t utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // C1 controls (U+0080 to U+009F) act on terminals as escape sequences do.
    const bool control = value >= 0x80 && value <= 0x9F;
    if (overlong || surrogate || control || value > 0x10FFFF)
        return 0;
    return length;
}

std::string escaped(std::string_view text, std::size_t limit)
{
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (shown == limit)
            return out + "...";
        const unsigned char c = static_cast<unsigned char>(text[i]);
        ++shown;
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++i;
        } else if (const std::size_t length = c >= 0x80 ? utf8Length(text, i) : 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case 0x1B:
                out += "\\e";
                break;
            default: {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
                out += hex;
            }
            }
            ++i;
        }
    }
    return out;
}

// "-" stands for standard input in what is read and for standard output in what is written.
std::string fileName(const platform::Error &error)
{
    if (error.file() != platform::StandardStreamName)
        return displayName(error.file());
    const bool written = dynamic_cast<const platform::FileCreateError *>(&error)
        || dynamic_cast<const platform::WriteError *>(&error);
    return written ? "standard output" : "standard input";
}

std::string withReason(const platform::Error &error, const char *what)
{
    std::string message = fileName(error) + ": " + what;
    if (!error.reason().empty())
        message += ": " + error.reason();
    return message;
}

} // namespace

std::string displayName(const std::string &path)
{
    if (path.empty())
        return "\"\"";
    return escaped(path, std::string::npos);
}

std::string inputName(const std::string &path)
{
    return path == platform::StandardStreamName ? "standard input" : displayName(path);
}

std::string excerpt(std::string_view text, std::size_t limit)
{
    return escaped(text, limit);
}

std::string failureMessage(const std::exception &error)
{
    const auto *platformError = dynamic_cast<const platform::Error *>(&error);
    if (!platformError)
        return escaped(error.what(), std::string::npos);
    // These always name a file, if only an empty name.
    if (dynamic_cast<const platform::FileOpenError *>(&error))
        return withReason(*platformError, "cannot open");
    if (dynamic_cast<const platform::FileCreateError *>(&error))
        return withReason(*platformError, "cannot create");
    if (platformError->file().empty())
        return escaped(error.what(), std::string::npos);
    if (dynamic_cast<const platform::ReadError *>(&error))
        return withReason(*platformError, "cannot read");
    if (dynamic_cast<const platform::WriteError *>(&error))
        return withReason(*platformError, "cannot write");
    if (dynamic_cast<const platform::InvalidGraphic *>(&error))
        return fileName(*platformError) + ": " + error.what();
    // The message names its file already (FileFormatError and the like).
    return escaped(error.what(), std::string::npos);
}

} // namespace tvk
