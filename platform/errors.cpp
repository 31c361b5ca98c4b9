/*
 * Builds each error type's message and hands it to the Error base, which keeps the file and the
 * reason apart from what(), so a caller can use either form.
 */
#include "errors.h"

#include <cstring>
#include <utility>

namespace platform {

Error::Error(const std::string &message, std::string file, std::string reason)
    : std::runtime_error(message)
    , m_file(std::move(file))
    , m_reason(std::move(reason))
{ }

std::string systemErrorText(int errorNumber)
{
    // The returned string is a copy, since a later strerror call may overwrite the text it points
    // to.
    return std::strerror(errorNumber);
}

// The path is used twice: "a.bmp" gives the message "Cannot create file a.bmp" and file() "a.bmp".
FileCreateError::FileCreateError(const std::string &path, std::string reason)
    : Error("Cannot create file " + path, path, std::move(reason))
{ }

FileOpenError::FileOpenError(const std::string &path, std::string reason)
    : Error("Cannot open file " + path, path, std::move(reason))
{ }

// The message stays the same for every file; the name is found only through file().
ReadError::ReadError(std::string file, std::string reason)
    : Error("Stream read error", std::move(file), std::move(reason))
{ }

WriteError::WriteError(std::string file, std::string reason)
    : Error("Stream write error", std::move(file), std::move(reason))
{ }

ConvertError::ConvertError(const std::string &text)
    : Error("'" + text + "' is not a valid integer value")
{ }

ListIndexError::ListIndexError(long long index)
    : Error("List index out of bounds (" + std::to_string(index) + ")")
{ }

InvalidGraphic::InvalidGraphic(std::string file)
    : Error("Bitmap image is not valid", std::move(file))
{ }

NoParentWindow::NoParentWindow(const std::string &controlName)
    : Error("Control '" + controlName + "' has no parent window")
{ }

} // namespace platform
