#pragma once

#include <string>
#include <vector>

// What a command-line program needs of its process the same way on every system.
namespace platform {

// The program's arguments as UTF-8, the encoding of every name the platform takes. On Windows
// they are taken from the wide command line, since `argv` there is in the ANSI code page.
std::vector<std::string> programArguments(int argc, char **argv);

// Standard input, output and error carry bytes as they are: on Windows, no CRLF translation and
// no end at a Ctrl+Z. Elsewhere there is nothing to do.
void useBinaryStandardStreams();

} // namespace platform
