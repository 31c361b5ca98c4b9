#pragma once

#include <stdexcept>
#include <string>

// The failures that reach the user. A failure is an exception carrying the exact message the
// user sees; the editor's one handler boundary shows it in the error box, the command-line tool
// prints it. Each type builds its own message from the value it names.
namespace platform {

class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "Cannot create file %s"
class FileCreateError : public Error
{
public:
    explicit FileCreateError(const std::string &path);
};

// "Cannot open file %s"
class FileOpenError : public Error
{
public:
    explicit FileOpenError(const std::string &path);
};

// "Stream read error": a file ended before what had to be read from it.
class ReadError : public Error
{
public:
    ReadError();
};

// "Stream write error": a write failed or stopped short.
class WriteError : public Error
{
public:
    WriteError();
};

// "'%s' is not a valid integer value"
class ConvertError : public Error
{
public:
    explicit ConvertError(const std::string &text);
};

// "List index out of bounds (%d)"
class ListIndexError : public Error
{
public:
    explicit ListIndexError(long long index);
};

// "Bitmap image is not valid"
class InvalidGraphic : public Error
{
public:
    InvalidGraphic();
};

// "Control '%s' has no parent window"
class NoParentWindow : public Error
{
public:
    explicit NoParentWindow(const std::string &controlName);
};

} // namespace platform
