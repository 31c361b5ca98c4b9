// tvk: the command-line companion of the Tovrik Toolbar Editor. It builds toolbar files from a
// picture and a map exactly as the editor saves them, turns toolbar files back into editable
// files, and describes, checks, compares and draws the key zones of map and toolbar files.
#include "commands.h"
#include "messages.h"

#include "platform/errors.h"
#include "platform/process.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#ifndef TOVRIK_VERSION
#error "TOVRIK_VERSION, the project's version, is given by the build"
#endif

namespace tvk {

void printFailure(std::ostream &err, const std::exception &error)
{
    if (dynamic_cast<const std::bad_alloc *>(&error))
        err << "tvk: out of memory\n";
    else
        err << "tvk: " << failureMessage(error) << '\n';
}

} // namespace tvk

namespace {

constexpr const char *MainUsage = "usage: tvk COMMAND [ARGUMENTS...]\n"
                                  "       tvk help [COMMAND]\n"
                                  "       tvk --version\n";

constexpr const char *HelpHelp
    = "usage: tvk help [COMMAND]\n"
      "\n"
      "Without COMMAND, lists the commands and what each does; with one, tells what that\n"
      "command does and takes, as tvk COMMAND --help does.\n";

void printMainHelp(std::ostream &out)
{
    out << MainUsage << "\nCommands:\n";
    for (const tvk::Command *command : tvk::commands()) {
        std::string name = command->name;
        name.resize(10, ' ');
        out << "  " << name << command->summary << '\n';
    }
    out << "\n"
           "tvk help COMMAND, or tvk COMMAND --help, tells what a command does and takes.\n"
           "An option's value follows it (-o FILE) or is joined to it (-oFILE, --scale=3);\n"
           "-- ends the options. A file name - is standard input or standard output.\n"
           "\n"
           "Errors go to standard error. Exit status: 0 success, 1 failure, 2 a wrong\n"
           "command line; check and diff exit with 0 when clean or equal, 1 for errors\n"
           "found or files that differ, 2 for trouble (a wrong command line, a file that\n"
           "cannot be read or written).\n";
}

// The first paragraph of a command's help is its usage.
std::string usageOf(const tvk::Command &command)
{
    const std::string help = command.help;
    return help.substr(0, help.find("\n\n") + 1);
}

const tvk::Command *findCommand(const std::string &name)
{
    for (const tvk::Command *command : tvk::commands())
        if (name == command->name)
            return command;
    return nullptr;
}

int mainUsageError(const std::string &message)
{
    std::cerr << "tvk: " << tvk::excerpt(message, 200) << '\n' << MainUsage;
    return 2;
}

// A failure that ended a command: reported, and the command's status for it.
int failed(const std::exception &error, const tvk::Command *command)
{
    tvk::printFailure(std::cerr, error);
    return command ? tvk::failureStatus(*command) : 1;
}

// Output that could not be written is a failure like any other.
bool flushed(std::FILE *stream)
{
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

int runCommand(const tvk::Command &command, const std::vector<std::string> &args)
{
    try {
        tvk::CommandLine line;
        const tvk::Work work = command.setup(line);
        if (!line.parse(args)) {
            std::cout << command.help;
            return 0;
        }
        // The report is collected first, so that a failing command prints no half of one.
        std::ostringstream out;
        const int status = work(out, std::cerr);
        std::cout << out.str();
        return status;
    } catch (const tvk::UsageError &error) {
        std::cerr << "tvk " << command.name << ": " << tvk::excerpt(error.what(), 200) << '\n'
                  << usageOf(command);
        return 2;
    }
}

// The command a run is for, or null for the words that are no command (help, --version).
const tvk::Command *commandOf(int argc, char **argv)
{
    return argc >= 2 ? findCommand(argv[1]) : nullptr;
}

int run(int argc, char **argv)
{
    if (argc < 2)
        return mainUsageError("missing command");
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || (name == "help" && argc == 2)) {
        if (argc > 2)
            return mainUsageError("unexpected argument " + std::string(argv[2]));
        printMainHelp(std::cout);
        return 0;
    }
    if (name == "help") {
        const std::string topic = argv[2];
        const tvk::Command *command = findCommand(topic);
        if (!command && topic != "help")
            return mainUsageError("unknown command " + topic);
        if (argc > 3)
            return mainUsageError("unexpected argument " + std::string(argv[3]));
        std::cout << (command ? command->help : HelpHelp);
        return 0;
    }
    if (name == "--version") {
        if (argc > 2)
            return mainUsageError("unexpected argument " + std::string(argv[2]));
        std::cout << "tvk " TOVRIK_VERSION "\n";
        return 0;
    }
    const tvk::Command *command = findCommand(name);
    if (!command)
        return mainUsageError(
            (name.size() > 1 && name[0] == '-' ? "unknown option " : "unknown command ") + name);
    return runCommand(*command, std::vector<std::string>(argv + 2, argv + argc));
}

} // namespace

int main(int argc, char **argv)
{
    // The same bytes on every system, UTF-8 names on every system, and text a console shows.
    platform::useBinaryStandardStreams();
    platform::useConsoleText();
    const tvk::Command *command = nullptr;
    int status = 1;
    try {
        std::vector<std::string> arguments = platform::programArguments(argc, argv);
        std::vector<char *> utf8;
        for (std::string &argument : arguments)
            utf8.push_back(argument.data());
        utf8.push_back(nullptr);
        command = commandOf(int(arguments.size()), utf8.data());
        status = run(int(arguments.size()), utf8.data());
    } catch (const std::exception &error) {
        return failed(error, command);
    }
    std::cout.flush();
    if (!std::cout || !flushed(stdout))
        return failed(platform::WriteError(), command);
    return status;
}
