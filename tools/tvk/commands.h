#pragma once

#include "cli.h"

#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <span>

// The subcommands of tvk, one file each in commands/: each has its options, typed, in a struct
// of its own, with its name, summary and help beside them; a setup that declares them on the
// command line; and a run that works on them. A run writes its report to `out`, its warnings to
// `err`, and returns the exit status; failures leave as exceptions (platform errors,
// FileFormatError, CommandError, UsageError) and are reported by main.
namespace tvk {

// A command's run on the options its command line gave.
using Work = std::function<int(std::ostream &out, std::ostream &err)>;

struct Command
{
    const char *name = nullptr;
    const char *summary = nullptr; // one line for "tvk --help"
    const char *help = nullptr; // the whole text of "tvk NAME --help", usage first
    // Declares the command's arguments and options on `line`, bound to the fields of options
    // of its own, and gives its run on them, to be called once `line` has parsed its words.
    Work (*setup)(CommandLine &line) = nullptr;
    // A command that reports findings (check, diff) exits with 1 for a finding, so that a
    // failure to run (a file that cannot be read or written) is 2, as cmp and diff have it.
    bool reportsFindings = false;
};

// The Command::setup of a command whose options are an `Options`, declared by `setup`.
template<class Options, void (*setup)(CommandLine &, Options &),
         int (*run)(const Options &, std::ostream &, std::ostream &)>
Work setupOf(CommandLine &line)
{
    // Held by the run, so that the fields the command line stores into live as long as it.
    const auto options = std::make_shared<Options>();
    setup(line, *options);
    return [options](std::ostream &out, std::ostream &err) { return run(*options, out, err); };
}

// The status of a command that could not do its work.
inline int failureStatus(const Command &command)
{
    return command.reportsFindings ? 2 : 1;
}

// Prints a failure as tvk reports it, "tvk: MESSAGE" on a line of its own; the one place for
// the form of tvk's messages (defined in main.cpp).
void printFailure(std::ostream &err, const std::exception &error);

extern const Command KeysCommand;
extern const Command BuildCommand;
extern const Command ExtractCommand;
extern const Command InfoCommand;
extern const Command ZonesCommand;
extern const Command PreviewCommand;
extern const Command CheckCommand;
extern const Command DiffCommand;
extern const Command PaintCommand;
extern const Command DetectCommand;
extern const Command AtCommand;
extern const Command ConvertCommand;
#if TOVRIK_TVK_LAYOUT
// Built where FreeType is.
extern const Command LayoutCommand;
#endif

// All subcommands, in the order "tvk --help" lists them.
std::span<const Command *const> commands();

} // namespace tvk
