#include "messages.h"

#include "platform/errors.h"
#include "platform/filestream.h"
#include "platform/utf8.h"

#include <cstdint>
#include <cstdio>

namespace tvk {

namespace {

// The length of the UTF-8 sequence that starts at `text[at]`, or 0 when it is not one or is a
// C1 control (U+0080 to U+009F), which acts on terminals as escape sequences do.
std::size_t utf8Length(std::string_view text, std::size_t at)
{
    char32_t code = 0;
    const std::size_t length = platform::utf8Sequence(text, at, code);
    return code >= 0x80 && code <= 0x9F ? 0 : length;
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
    return written ? platform::outputName(error.file()) : platform::inputName(error.file());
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
    return path == platform::StandardStreamName ? platform::inputName(path) : displayName(path);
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
