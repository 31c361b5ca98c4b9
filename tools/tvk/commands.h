#pragma once

#include "cli.h"

#include <ostream>
#include <set>
#include <string>

// The subcommands of tvk. Each writes its report to `out`, its warnings to `err`, and returns
// the exit status; failures leave as exceptions (platform errors, FileFormatError,
// CommandError, UsageError) and are reported by main.
namespace tvk {

struct Command
{
    const char *name;
    const char *summary; // one line for "tvk --help"
    const char *help; // the whole text of "tvk NAME --help", usage first
    std::set<std::string> valueOptions;
    std::set<std::string> flagOptions;
    int (*run)(const CommandLine &line, std::ostream &out, std::ostream &err);
};

int runKeys(const CommandLine &line, std::ostream &out, std::ostream &err);
int runBuild(const CommandLine &line, std::ostream &out, std::ostream &err);
int runExtract(const CommandLine &line, std::ostream &out, std::ostream &err);
int runInfo(const CommandLine &line, std::ostream &out, std::ostream &err);
int runZones(const CommandLine &line, std::ostream &out, std::ostream &err);
int runPreview(const CommandLine &line, std::ostream &out, std::ostream &err);
int runCheck(const CommandLine &line, std::ostream &out, std::ostream &err);
int runDiff(const CommandLine &line, std::ostream &out, std::ostream &err);

// All subcommands, in the order "tvk --help" lists them; ends with a null name.
extern const Command Commands[];

} // namespace tvk
