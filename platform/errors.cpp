#include "errors.h"

namespace platform {

FileCreateError::FileCreateError(const std::string &path)
    : Error("Cannot create file " + path)
{ }

FileOpenError::FileOpenError(const std::string &path)
    : Error("Cannot open file " + path)
{ }

ReadError::ReadError()
    : Error("Stream read error")
{ }

WriteError::WriteError()
    : Error("Stream write error")
{ }

ConvertError::ConvertError(const std::string &text)
    : Error("'" + text + "' is not a valid integer value")
{ }

ListIndexError::ListIndexError(long long index)
    : Error("List index out of bounds (" + std::to_string(index) + ")")
{ }

InvalidGraphic::InvalidGraphic()
    : Error("Bitmap image is not valid")
{ }

NoParentWindow::NoParentWindow(const std::string &controlName)
    : Error("Control '" + controlName + "' has no parent window")
{ }

} // namespace platform
