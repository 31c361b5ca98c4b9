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

// std::cout and std::cerr (the program's UTF-8 text) as the user can read them, set up once at
// the start, before anything is written. On Windows, a console is given the text through
// WriteConsoleW, as UTF-16, since it would show UTF-8 bytes in its own code page; files and
// pipes get the UTF-8 bytes as they are, and a pipe whose reader has gone ends the process as
// endAtClosedPipe() does. Elsewhere there is nothing to do: the terminal takes UTF-8 and SIGPIPE
// ends the process.
void useConsoleText();

// The exit status of a program that a closed pipe ended: what a POSIX shell reports for one that
// SIGPIPE ended (128 + 13), so that a script sees the same on every system and never takes it
// for a finding (1) or a wrong command line (2).
inline constexpr int ClosedPipeStatus = 141;

#ifdef _WIN32
// Ends the process as SIGPIPE ends it on POSIX systems, for a write into a pipe whose reader
// has gone: quietly, with ClosedPipeStatus, after removing the file writers' temporaries.
// Defined with the file streams, whose temporaries it removes.
[[noreturn]] void endAtClosedPipe();

// The folder the running program is in, as UTF-8 and with its separator at the end; empty when
// the system does not tell it. Files that are installed with the program are found there.
std::string programFolder();
#endif

} // namespace platform
