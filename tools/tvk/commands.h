#pragma once

#include "cli.h"

#include <exception>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>

// The subcommands of tvk. Each writes its report to `out`, its warnings to `err`, and returns
// the exit status; failures leave as exceptions (platform errors, FileFormatError,
// CommandError, UsageError) and are reported by main.
namespace tvk {

struct Command
{
    const char *name = nullptr;
    const char *summary = nullptr; // one line for "tvk --help"
    const char *help = nullptr; // the whole text of "tvk NAME --help", usage first
    std::set<std::string> valueOptions = {}; // options followed by one value (or valueCounts)
    std::set<std::string> flagOptions = {}; // options that stand alone
    int (*run)(const CommandLine &line, std::ostream &out, std::ostream &err) = nullptr;
    // The options that name files the command reads or writes; its plain arguments are read.
    // Every value of an output option is an output. No output may name an input or another
    // output, and no stream may be read twice (checkFiles).
    std::set<std::string> inputOptions = {};
    std::set<std::string> outputOptions = {};
    // Options of valueOptions followed by more than one value ("--min W H"), with their count.
    std::map<std::string, int> valueCounts = {};
    // A command that reports findings (check, diff) exits with 1 for a finding, so that a
    // failure to run (a file that cannot be read or written) is 2, as cmp and diff have it.
    bool reportsFindings = false;
};

// The status of a command that could not do its work.
inline int failureStatus(const Command &command)
{
    return command.reportsFindings ? 2 : 1;
}

// Prints a failure as tvk reports it, "tvk: MESSAGE" on a line of its own; the one place for
// the form of tvk's messages (defined in main.cpp).
void printFailure(std::ostream &err, const std::exception &error);

int runKeys(const CommandLine &line, std::ostream &out, std::ostream &err);
int runBuild(const CommandLine &line, std::ostream &out, std::ostream &err);
int runExtract(const CommandLine &line, std::ostream &out, std::ostream &err);
int runInfo(const CommandLine &line, std::ostream &out, std::ostream &err);
int runZones(const CommandLine &line, std::ostream &out, std::ostream &err);
int runPreview(const CommandLine &line, std::ostream &out, std::ostream &err);
int runCheck(const CommandLine &line, std::ostream &out, std::ostream &err);
int runDiff(const CommandLine &line, std::ostream &out, std::ostream &err);
int runPaint(const CommandLine &line, std::ostream &out, std::ostream &err);
int runAt(const CommandLine &line, std::ostream &out, std::ostream &err);
int runConvert(const CommandLine &line, std::ostream &out, std::ostream &err);
int runDetect(const CommandLine &line, std::ostream &out, std::ostream &err);
// Built where FreeType is (TOVRIK_TVK_LAYOUT).
int runLayout(const CommandLine &line, std::ostream &out, std::ostream &err);

// The key map of "-m", for readPictureAndMap.
inline std::optional<std::string> mapPath(const CommandLine &line)
{
    return line.has("-m") ? std::optional(line.value("-m")) : std::nullopt;
}

// All subcommands, in the order "tvk --help" lists them; ends with a null name.
extern const Command Commands[];

} // namespace tvk
