#include "cli.h"

namespace tvk {

std::string CommandLine::value(const std::string &option) const
{
    const auto found = values.find(option);
    return found == values.end() ? std::string() : found->second;
}

CommandLine parseCommandLine(const std::vector<std::string> &args,
                             const std::set<std::string> &valueOptions,
                             const std::set<std::string> &flagOptions)
{
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &word = args[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            line.arguments.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (line.has(word))
            throw UsageError("option " + word + " given twice");
        if (valueOptions.count(word)) {
            if (i + 1 >= args.size())
                throw UsageError("option " + word + " needs a value");
            line.values[word] = args[++i];
        } else if (flagOptions.count(word) || word == "--help") {
            line.flags.insert(word);
        } else {
            throw UsageError("unknown option " + word);
        }
    }
    return line;
}

void requireArguments(const CommandLine &line, std::size_t count)
{
    if (line.arguments.size() < count)
        throw UsageError("missing argument");
    if (line.arguments.size() > count)
        throw UsageError("unexpected argument " + line.arguments[count]);
}

} // namespace tvk
