#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// The command line of one tvk subcommand: its options and its plain arguments.
namespace tvk {

// A command line that does not fit the subcommand; tvk prints the message and the usage and
// exits with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A failure that has no platform message of its own ("PICTURE.bmp has no rows").
class CommandError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine
{
    std::vector<std::string> arguments;
    std::map<std::string, std::string> values; // options given with a value, by name
    std::set<std::string> flags; // options given alone

    bool has(const std::string &option) const
    {
        return values.count(option) || flags.count(option);
    }
    // The option's value, or an empty text when it was not given.
    std::string value(const std::string &option) const;
};

// Splits `args` (the words after the subcommand). `valueOptions` take the next word as their
// value, `flagOptions` stand alone; "--help" is always a flag. Anything else starting with "-"
// (but "-" itself) is a usage error, as is an option given twice.
CommandLine parseCommandLine(const std::vector<std::string> &args,
                             const std::set<std::string> &valueOptions,
                             const std::set<std::string> &flagOptions);

// Throws UsageError unless exactly `count` plain arguments were given.
void requireArguments(const CommandLine &line, std::size_t count);

// Throws UsageError, before anything is read or written, when an output (the values of
// `outputOptions`) names the same file as an input (the plain arguments and the values of
// `inputOptions`) or as another output, however the names are spelled; or when "-" is read or
// written more than once.
void checkFiles(const CommandLine &line, const std::set<std::string> &inputOptions,
                const std::set<std::string> &outputOptions);

} // namespace tvk
