#include "cli.h"

#include "platform/filestream.h"

#include <utility>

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

void checkFiles(const CommandLine &line, const std::set<std::string> &inputOptions,
                const std::set<std::string> &outputOptions)
{
    // Each file with the words that name it on the command line ("-o out.tvk", "pic.bmp").
    using Named = std::pair<std::string, std::string>;
    std::vector<Named> inputs, outputs;
    for (const std::string &argument : line.arguments)
        inputs.emplace_back(argument, argument);
    for (const auto &[option, value] : line.values) {
        if (inputOptions.count(option))
            inputs.emplace_back(value, option + " " + value);
        if (outputOptions.count(option))
            outputs.emplace_back(value, option + " " + value);
    }
    const auto once = [](const std::vector<Named> &files, const char *what) {
        int streams = 0;
        for (const Named &file : files)
            streams += file.first == platform::StandardStreamName;
        if (streams > 1)
            throw UsageError(std::string("only one ") + what + " can be -");
    };
    once(inputs, "input");
    once(outputs, "output");
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const Named &input : inputs)
            if (platform::sameFile(outputs[i].first, platform::FileUse::Write, input.first,
                                   platform::FileUse::Read))
                throw UsageError(outputs[i].second + " and " + input.second
                                 + " name the same file");
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (platform::sameFile(outputs[i].first, platform::FileUse::Write, outputs[j].first,
                                   platform::FileUse::Write))
                throw UsageError(outputs[i].second + " and " + outputs[j].second
                                 + " name the same file");
    }
}

} // namespace tvk
