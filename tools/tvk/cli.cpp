#include "cli.h"

#include "platform/filestream.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>

namespace tvk {

namespace {

constexpr const char *HelpOption = "--help";

// The words given: the plain arguments, and every option given by its name ("-o", "--min")
// with its values, none for one that stands alone.
struct Words
{
    std::vector<std::string> arguments;
    std::map<std::string, std::vector<std::string>> options;
};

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

// Splits `args` into plain arguments and the options of `options`, each with the number of
// values that follow it (0 for one that stands alone); std::nullopt when help was asked for.
std::optional<Words> split(const std::vector<std::string> &args,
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
            return std::nullopt;
        throw UsageError(usageMessage(error, known));
    }

    if (added[HelpOption]->count() > 0)
        return std::nullopt;
    Words words;
    words.arguments = arguments;
    for (const std::string &word : app.remaining()) {
        if (word == "--") // the end of the options, which CLI11 hands back with the extras
            continue;
        const bool isLong = word.rfind("--", 0) == 0;
        throw UsageError("unknown option " + (isLong ? word.substr(0, word.find('=')) : word));
    }
    for (const auto &[name, option] : added) {
        const std::vector<std::string> &results = option->results();
        if (results.empty() || name == HelpOption)
            continue;
        const int count = known[name];
        if (results.size() > std::size_t(std::max(count, 1)))
            throw UsageError("option " + name + " given twice");
        // CLI11 leaves it to us when an option of two values is the last word but one.
        if (results.size() < std::size_t(count))
            throw UsageError(needsValues(name, count));
        words.options[name] = count == 0 ? std::vector<std::string>() : results;
    }
    return words;
}

// A file with the words that name it on the command line ("-o out.tvk", "pic.bmp").
struct Named
{
    std::string path;
    std::string words;
    platform::FileUse use;
};

void checkFiles(const std::vector<Named> &files)
{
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

// `form` with its {NAME}s replaced by their values in `fills`; other braces stay as they are.
std::string worded(std::string_view form,
                   const std::vector<std::pair<std::string_view, std::string>> &fills)
{
    std::string text;
    while (!form.empty()) {
        const std::size_t open = form.find('{');
        const std::size_t close = form.find('}', open);
        text += form.substr(0, open);
        if (open == std::string_view::npos || close == std::string_view::npos) {
            if (open != std::string_view::npos)
                text += form.substr(open);
            break;
        }
        const std::string_view name = form.substr(open + 1, close - open - 1);
        const auto fill = std::find_if(fills.begin(), fills.end(),
                                       [name](const auto &pair) { return pair.first == name; });
        text += fill == fills.end() ? std::string(form.substr(open, close + 1 - open))
                                    : fill->second;
        form.remove_prefix(close + 1);
    }
    return text;
}

} // namespace

std::optional<int> wholeNumberIn(std::string_view text, int lowest, int highest)
{
    int value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || stop != end || error != std::errc() || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

CommandLine::Option &CommandLine::Option::required()
{
    line->declared[index].required = true;
    return *this;
}

CommandLine::Option CommandLine::declare(Declared declared, Store store)
{
    declared.store = std::move(store);
    this->declared.push_back(std::move(declared));
    return Option(*this, this->declared.size() - 1);
}

void CommandLine::bounded(const Option &option, const WholeNumber &number)
{
    Declared &declared = this->declared[option.index];
    declared.bounds = number;
    declared.form = number.form;
}

void CommandLine::arguments(const char *name, std::vector<std::string> &into, std::size_t least)
{
    declare({.name = name, .kind = Kind::Arguments, .least = least},
            [&into](const std::string *words, std::size_t count) {
                into.assign(words, words + count);
                return true;
            });
}

void CommandLine::flag(const char *name, bool &into)
{
    declare({.name = name, .kind = Kind::Option, .words = 0},
            [&into](const std::string *, std::size_t) {
                into = true;
                return true;
            });
}

void CommandLine::requireOneOf(std::initializer_list<Option> options, std::string message)
{
    std::vector<std::size_t> indexes;
    for (const Option &option : options)
        indexes.push_back(option.index);
    check([this, indexes, message = std::move(message)] {
        for (const std::size_t index : indexes)
            if (declared[index].given)
                return;
        throw UsageError(message);
    });
}

void CommandLine::check(std::function<void()> check)
{
    Declared declared {.kind = Kind::Check};
    declared.check = std::move(check);
    this->declared.push_back(std::move(declared));
}

bool CommandLine::parse(const std::vector<std::string> &args)
{
    std::map<std::string, int> options;
    std::map<std::string, Use> uses;
    for (const Declared &option : declared) {
        if (option.kind == Kind::Option) {
            options[option.name] = option.words;
            uses[option.name] = option.use;
        }
    }
    const std::optional<Words> words = split(args, options);
    if (!words)
        return false;
    const std::vector<std::string> &arguments = words->arguments;

    // The plain arguments are read, and so are the inputs; every value of an output is written.
    // A message names the files in that order, the options by their names' order.
    std::vector<Named> files;
    for (const std::string &argument : arguments)
        files.push_back({argument, argument, platform::FileUse::Read});
    for (const auto &[name, values] : words->options) {
        const Use use = uses[name];
        for (const std::string &value : values) {
            if (use == Use::Read)
                files.push_back({value, name + " " + value, platform::FileUse::Read});
            if (use == Use::Write)
                files.push_back({value, name + " " + value, platform::FileUse::Write});
        }
    }
    checkFiles(files);

    std::size_t fixed = 0;
    const Declared *rest = nullptr;
    for (const Declared &argument : declared) {
        fixed += argument.kind == Kind::Argument ? 1 : 0;
        if (argument.kind == Kind::Arguments)
            rest = &argument;
    }
    if (arguments.size() < fixed)
        throw UsageError("missing argument");
    if (rest && arguments.size() < fixed + rest->least)
        throw UsageError("missing " + rest->name);
    if (!rest && arguments.size() > fixed)
        throw UsageError("unexpected argument " + arguments[fixed]);

    const auto refused = [](const Declared &declared, const std::string *words, std::size_t count) {
        std::vector<std::pair<std::string_view, std::string>> fills {{"option", declared.name}};
        std::string value;
        for (std::size_t i = 0; i < count; ++i)
            value += (i > 0 ? " " : "") + words[i];
        fills.emplace_back("value", value);
        if (declared.bounds) {
            fills.emplace_back("lowest", std::to_string(declared.bounds->lowest));
            fills.emplace_back("highest", std::to_string(declared.bounds->highest));
        }
        return UsageError(worded(declared.form, fills));
    };
    for (Declared &option : declared)
        option.given = option.kind == Kind::Option && words->options.count(option.name) != 0;
    std::size_t next = 0;
    for (const Declared &each : declared) {
        switch (each.kind) {
        case Kind::Argument:
            if (!each.store(&arguments[next], 1))
                throw refused(each, &arguments[next], 1);
            ++next;
            break;
        case Kind::Arguments:
            each.store(arguments.data() + next, arguments.size() - next);
            next = arguments.size();
            break;
        case Kind::Option: {
            const auto given = words->options.find(each.name);
            if (given == words->options.end()) {
                if (each.required)
                    throw UsageError("missing " + each.name + " " + each.valueName);
                break;
            }
            const std::vector<std::string> &values = given->second;
            if (!each.store(values.data(), values.size()))
                throw refused(each, values.data(), values.size());
            break;
        }
        case Kind::Check:
            each.check();
            break;
        }
    }
    return true;
}

} // namespace tvk
