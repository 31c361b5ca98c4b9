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
    explicit Error(const std::string &message, std::string file = {}, std::string reason = {});

    // The file the failure is about and the system's reason for it ("No such file or
    // directory"), where they are known; empty otherwise. The editor shows what() alone, as the
    // platform words it; the command-line tool builds its own message from these.
    const std::string &file() const noexcept { return m_file; }
    const std::string &reason() const noexcept { return m_reason; }

private:
    std::string m_file;
    std::string m_reason;
};

// The system's words for an error number (strerror), for Error::reason().
std::string systemErrorText(int errorNumber);
#ifdef _WIN32
// The system's words for a Windows error code (FormatMessageW), as UTF-8 and without the line
// end and full stop it ends them with, for Error::reason().
std::string windowsErrorText(unsigned long code);
#endif

// "Cannot create file %s"
class FileCreateError : public Error
{
public:
    explicit FileCreateError(const std::string &path, std::string reason = {});
};

// "Cannot open file %s"
class FileOpenError : public Error
{
public:
    explicit FileOpenError(const std::string &path, std::string reason = {});
};

// "Stream read error": a read failed, or a file ended before what had to be read from it.
class ReadError : public Error
{
public:
    explicit ReadError(std::string file = {}, std::string reason = {});
};

// "Stream write error": a write failed or stopped short.
class WriteError : public Error
{
public:
    explicit WriteError(std::string file = {}, std::string reason = {});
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
    explicit InvalidGraphic(std::string file = {});
};

// "Control '%s' has no parent window"
class NoParentWindow : public Error
{
public:
    explicit NoParentWindow(const std::string &controlName);
};

} // namespace platform
