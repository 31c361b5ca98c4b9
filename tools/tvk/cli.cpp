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
    struct Named
    {
        std::string path;
        std::string words;
        platform::FileUse use;
    };
    std::vector<Named> files;
    for (const std::string &argument : line.arguments)
        files.push_back({argument, argument, platform::FileUse::Read});
    for (const auto &[option, value] : line.values) {
        if (inputOptions.count(option))
            files.push_back({value, option + " " + value, platform::FileUse::Read});
        if (outputOptions.count(option))
            files.push_back({value, option + " " + value, platform::FileUse::Write});
    }
    // Reading one file twice is harmless, reading one stream twice is not; an output may meet
    // no other name at all.
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            const Named &a = files[i], &b = files[j];
            const platform::FileRelation relation
                = platform::relationOf(a.path, a.use, b.path, b.use);
            const bool bothRead
                = a.use == platform::FileUse::Read && b.use == platform::FileUse::Read;
            if (relation == platform::FileRelation::SameStream
                || (relation == platform::FileRelation::SameFile && !bothRead)) {
                const char *what
                    = relation == platform::FileRelation::SameStream ? "stream" : "file";
                throw UsageError(a.words + " and " + b.words + " name the same " + what);
            }
        }
    }
}

} // namespace tvk
