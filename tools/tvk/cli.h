#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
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
    // Every option given, by the name the command knows it by ("-o", "--help"), with its
    // values: none for an option that stands alone.
    std::map<std::string, std::vector<std::string>> options;

    bool has(const std::string &option) const { return options.count(option) != 0; }
    // The option's (first) value, or an empty text when it was not given.
    std::string value(const std::string &option) const;
    // All values of the option, in the order given; none when it was not given.
    const std::vector<std::string> &values(const std::string &option) const;
};

// Splits `args` (the words after the subcommand). `options` are the options the command takes,
// each with the number of values that follow it (0 for one that stands alone); "-h" and
// "--help" are always taken, as "--help". A value follows as the next word, or joined to its
// option ("-oFILE", "--scale=3"); "--" ends the options; "-" and negative numbers are plain
// arguments. An unknown option, a missing value, a value given to an option that stands alone
// and an option given twice are usage errors.
CommandLine parseCommandLine(const std::vector<std::string> &args,
                             const std::map<std::string, int> &options);

// Throws UsageError unless exactly `count` plain arguments were given.
void requireArguments(const CommandLine &line, std::size_t count);

// A decimal whole number from `lowest` to `highest`, as an option's value is written: digits
// with an optional minus sign, nothing else. std::nullopt for anything else.
std::optional<int> wholeNumberIn(std::string_view text, int lowest, int highest);

// Throws UsageError ("OPTION NAME and OPTION NAME name the same file"), before anything is read
// or written, when two inputs (the plain arguments and every value of `inputOptions`) are the
// same stream, read twice; or when an output (every value of `outputOptions`, so that a
// command may name several) is the same file or stream as an input or as another output,
// however the names are spelled.
void checkFiles(const CommandLine &line, const std::set<std::string> &inputOptions,
                const std::set<std::string> &outputOptions);

} // namespace tvk
