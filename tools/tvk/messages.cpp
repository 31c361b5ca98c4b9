/*
 * Words failures and file names for the terminal. failureMessage sorts an exception by its dynamic
 * type; for a known file failure, withReason joins the name from fileName, what happened and the
 * system's reason. Names and outside text share one escaping, platform::excerpt, and differ only
 * in whether a length limit applies.
 */
#include "messages.h"

#include "platform/errors.h"
#include "platform/escape.h"
#include "platform/filestream.h"

namespace tvk {

namespace {

std::string escaped(std::string_view text, std::size_t limit)
{
    return platform::excerpt(text, limit);
}

// "-" stands for standard input in what is read and for standard output in what is written.
std::string fileName(const platform::Error &error)
{
    if (error.file() != platform::StandardStreamName)
        return displayName(error.file());
    // The stream's name is the same in both directions, so the exception's type decides: a create
    // or write failure means output, anything else input.
    const bool written = dynamic_cast<const platform::FileCreateError *>(&error)
        || dynamic_cast<const platform::WriteError *>(&error);
    return written ? platform::outputName(error.file()) : platform::inputName(error.file());
}

std::string withReason(const platform::Error &error, const char *what)
{
    std::string message = fileName(error) + ": " + what;
    // With a reason: "pic.bmp: cannot open: No such file or directory"; without one, the message
    // ends after "cannot open", with no trailing colon.
    if (!error.reason().empty())
        message += ": " + error.reason();
    return message;
}

} // namespace

std::string displayName(const std::string &path)
{
    if (path.empty())
        return "\"\"";
    // npos is the largest size there is, so a path is escaped but never cut.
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
    // Must come after the open and create checks, which show an empty path as "", and before the
    // read and write ones: a WriteError made without a file, as main throws for standard output,
    // keeps its own text.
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
