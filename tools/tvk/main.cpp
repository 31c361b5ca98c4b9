// tvk: the command-line companion of the Tovrik Toolbar Editor. It builds toolbar files from a
// picture and a map exactly as the editor saves them, turns toolbar files back into editable
// files, and describes, checks, compares and draws the key zones of map and toolbar files.
#include "commands.h"

#include "platform/errors.h"
#include "platform/process.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char *MainUsage = "usage: tvk COMMAND [ARGUMENTS...]\n"
                                  "       tvk COMMAND --help\n";

void printMainHelp(std::ostream &out)
{
    out << MainUsage << "\nCommands:\n";
    for (const tvk::Command *command = tvk::Commands; command->name; ++command) {
        std::string name = command->name;
        name.resize(10, ' ');
        out << "  " << name << command->summary << '\n';
    }
    out << "\nErrors go to standard error; the exit status is 0 on success, 1 on failure (or a\n"
           "finding, for check and diff) and 2 for a wrong command line.\n";
}

// The first line of a command's help is its usage.
std::string usageOf(const tvk::Command &command)
{
    const std::string help = command.help;
    return help.substr(0, help.find("\n\n") + 1);
}

// Output that could not be written is a failure like any other.
bool flushed(std::FILE *stream)
{
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

int run(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "tvk: missing command\n" << MainUsage;
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printMainHelp(std::cout);
        return 0;
    }
    const tvk::Command *command = tvk::Commands;
    while (command->name && name != command->name)
        ++command;
    if (!command->name) {
        std::cerr << "tvk: unknown command " << name << '\n' << MainUsage;
        return 2;
    }

    const std::vector<std::string> args(argv + 2, argv + argc);
    tvk::CommandLine line;
    try {
        line = tvk::parseCommandLine(args, command->valueOptions, command->flagOptions);
        if (line.has("--help")) {
            std::cout << command->help;
            return 0;
        }
        tvk::checkFiles(line, command->inputOptions, command->outputOptions);
        // The report is collected first, so that a failing command prints no half of one.
        std::ostringstream out;
        const int status = command->run(line, out, std::cerr);
        std::cout << out.str();
        return status;
    } catch (const tvk::UsageError &error) {
        std::cerr << "tvk " << command->name << ": " << error.what() << '\n' << usageOf(*command);
        return 2;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The same bytes on every system, UTF-8 names on every system, and text a console shows.
    platform::useBinaryStandardStreams();
    platform::useConsoleText();
    int status = 1;
    try {
        std::vector<std::string> arguments = platform::programArguments(argc, argv);
        std::vector<char *> utf8;
        for (std::string &argument : arguments)
            utf8.push_back(argument.data());
        utf8.push_back(nullptr);
        status = run(int(arguments.size()), utf8.data());
    } catch (const std::bad_alloc &) {
        std::cerr << "tvk: out of memory\n";
        return 1;
    } catch (const std::exception &error) {
        std::cerr << "tvk: " << error.what() << '\n';
        return 1;
    }
    std::cout.flush();
    if (!std::cout || !flushed(stdout)) {
        std::cerr << "tvk: " << platform::WriteError().what() << '\n';
        return 1;
    }
    return status;
}
