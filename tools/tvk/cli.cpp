#include "cli.h"

#include <charconv>

#include "platform/filestream.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <utility>

namespace tvk {

std::string CommandLine::value(const std::string &option) const
{
    const std::vector<std::string> &given = values(option);
    return given.empty() ? std::string() : given.front();
}

const std::vector<std::string> &CommandLine::values(const std::string &option) const
{
    static const std::vector<std::string> none;
    const auto found = options.find(option);
    return found == options.end() ? none : found->second;
}

namespace {

constexpr const char *HelpOption = "--help";

std::string withoutDashes(const std::string &name)
{
    return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

std::string needsValues(const std::string &name, int count)
{
    return "option " + name + " needs "
        + (count == 1 ? std::string("a value") : std::to_string(count) + " values");
}

// CLI11's own words for the two mistakes it finds itself ("-o: 1 required TEXT missing", "json
// was given a disallowed flag override") become tvk's; anything else keeps CLI11's text.
std::string usageMessage(const CLI::ParseError &error, const std::map<std::string, int> &options)
{
    const std::string text = error.what();
    for (const auto &[name, count] : options) {
        if (count > 0 && text.rfind(name + ":", 0) == 0)
            return needsValues(name, count);
        if (text.rfind(withoutDashes(name) + " was given a disallowed flag override", 0) == 0)
            return "option " + name + " takes no value";
    }
    return text;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &args,
                             const std::map<std::string, int> &options)
{
    CLI::App app;
    app.set_help_flag(); // help is the command's own text, printed by main
    app.allow_extras(); // unknown options are reported in tvk's words
    // Options start with "-" on every system; on Windows, "/Users/me/pic.bmp" is a path.
    app.allow_windows_style_options(false);
    std::vector<std::string> arguments;
    app.add_option("arguments", arguments);

    std::map<std::string, int> known = options;
    known[HelpOption] = 0;
    std::map<std::string, CLI::Option *> added;
    for (const auto &[name, count] : known) {
        const std::string names = name == HelpOption ? std::string("-h,--help") : name;
        CLI::Option *option = count == 0 ? app.add_flag(names)->disable_flag_override()
                                         : app.add_option(names)->expected(count);
        // Every occurrence is kept, so that an option given twice can be told.
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        added[name] = option;
    }

    // "--scale=" would take the next word as its value, and "--json=" pass unnoticed.
    for (const std::string &word : args) {
        if (word == "--")
            break;
        const std::size_t equals = word.find('=');
        if (word.rfind("--", 0) != 0 || equals == std::string::npos)
            continue;
        const auto option = known.find(word.substr(0, equals));
        if (option != known.end() && option->second == 0)
            throw UsageError("option " + option->first + " takes no value");
        if (option != known.end() && equals + 1 == word.size())
            throw UsageError(needsValues(option->first, option->second));
    }

    // CLI11 takes its words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError &error) {
        // Asked for help, the user gets it whatever else the line holds.
        const auto end = std::find(args.begin(), args.end(), "--");
        if (std::find(args.begin(), end, "-h") != end
            || std::find(args.begin(), end, HelpOption) != end)
            return CommandLine {{}, {{HelpOption, {}}}};
        throw UsageError(usageMessage(error, known));
    }

    if (added[HelpOption]->count() > 0)
        return CommandLine {{}, {{HelpOption, {}}}};
    CommandLine line;
    line.arguments = arguments;
    for (const std::string &word : app.remaining()) {
        if (word == "--") // the end of the options, which CLI11 hands back with the extras
            continue;
        const bool isLong = word.rfind("--", 0) == 0;
        throw UsageError("unknown option " + (isLong ? word.substr(0, word.find('=')) : word));
    }
    for (const auto &[name, option] : added) {
        const std::vector<std::string> &results = option->results();
        if (results.empty())
            continue;
        const int count = known[name];
        if (results.size() > std::size_t(std::max(count, 1)))
            throw UsageError("option " + name + " given twice");
        // CLI11 leaves it to us when an option of two values is the last word but one.
        if (results.size() < std::size_t(count))
            throw UsageError(needsValues(name, count));
        line.options[name] = count == 0 ? std::vector<std::string>() : results;
    }
    return line;
}

std::optional<int> wholeNumberIn(std::string_view text, int lowest, int highest)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || error != std::errc() || value < lowest || value > highest)
        return std::nullopt;
    return value;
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
    for (const auto &[option, values] : line.options) {
        for (const std::string &value : values) {
            if (inputOptions.count(option))
                files.push_back({value, option + " " + value, platform::FileUse::Read});
            if (outputOptions.count(option))
                files.push_back({value, option + " " + value, platform::FileUse::Write});
        }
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
