#pragma once

#include "cli.h"

#include "keymap/keymap.h"
#include "platform/bitmap.h"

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
    // The options that name files the command reads or writes; its plain arguments are read.
    // No output may name an input or another output (checkFiles).
    std::set<std::string> inputOptions = {};
    std::set<std::string> outputOptions = {};
};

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

// The picture named by the first argument and the key map of "-m" (all None without it), read
// as the editor loads them: its warnings about the picture's size go to `err`. Throws
// CommandError for a picture without rows.
struct PictureAndMap
{
    platform::TBitmap picture;
    keymap::KeyMapCells map {};
    int rows = 0; // the toolbar rows the picture gives
};
PictureAndMap readPictureAndMap(const CommandLine &line, std::ostream &err);
// The same for a picture read already (from a pipe, whose bytes told what it holds).
PictureAndMap withMap(platform::TBitmap picture, const CommandLine &line, std::ostream &err);

// All subcommands, in the order "tvk --help" lists them; ends with a null name.
extern const Command Commands[];

} // namespace tvk
