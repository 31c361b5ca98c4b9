#pragma once

#include <exception>
#include <string>
#include <string_view>

// How tvk words what went wrong: the file first, then what happened to it and why, in the
// system's words ("pic.bmp: cannot open: No such file or directory"). The platform's own texts
// ("Cannot open file %s") stay the editor's.
namespace tvk {

// A name as a message shows it: control characters, escape sequences and bytes that are not
// UTF-8 as visible escapes (\e, \x01), and an empty name as "".
std::string displayName(const std::string &path);

// The name of a file that is read, as messages show it: "-" is standard input.
std::string inputName(const std::string &path);

// Text from outside (a file's bytes, a command-line word) made safe to print: escaped as
// displayName escapes, and cut after `limit` characters with "..." when longer.
std::string excerpt(std::string_view text, std::size_t limit = 40);

// The message for a failure that ended a command, without the leading "tvk: ".
std::string failureMessage(const std::exception &error);

} // namespace tvk
