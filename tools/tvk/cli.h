#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The command line of one tvk subcommand: the plain arguments and options it takes, each
// declared once and bound to a field of the command's options, and the reading of the words
// given into those fields.
namespace tvk {

// A command line that does not fit the subcommand; tvk prints the message and the usage and
// exits with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A failure that has no platform message of its own ("PICTURE.bmp has no rows").
class CommandError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A decimal whole number from `lowest` to `highest`, as an option's value is written: digits
// with an optional minus sign, nothing else. std::nullopt for anything else.
std::optional<int> wholeNumberIn(std::string_view text, int lowest, int highest);

// The values of an option of whole numbers (wholeNumberIn). One that is not among them is a
// usage error worded by `form`, in which {option} stands for the option's name, {value} for its
// words as given, and {lowest} and {highest} for the bounds.
struct WholeNumber
{
    WholeNumber(int lowest, int highest,
                const char *form
                = "{option} is \"{value}\", not a whole number from {lowest} to {highest}")
        : lowest(lowest)
        , highest(highest)
        , form(form)
    { }
    int lowest;
    int highest;
    const char *form;
};

// A value with the words it was given as, for a message that quotes them as the user wrote them
// ("--min 040 4 is larger than ...").
template<class T> struct Written
{
    T value {};
    std::string text; // the words, a space between two
};

namespace fields {

// How many words a field of the options takes, and how they become its value: one for a text or
// a number, N for a std::array of N values, as many as its value for a std::optional (empty when
// the option is not given) or a Written one. `read` turns one word into a value, or std::nullopt
// for a word that does not fit; `store` is false then.
template<class Field> struct Of
{
    static constexpr int words = 1;
    template<class Read> static bool store(Field &field, const std::string *word, const Read &read)
    {
        std::optional<Field> value = read(*word);
        if (value)
            field = std::move(*value);
        return value.has_value();
    }
};

template<class T> struct Of<std::optional<T>>
{
    static constexpr int words = Of<T>::words;
    template<class Read>
    static bool store(std::optional<T> &field, const std::string *word, const Read &read)
    {
        T value {};
        if (!Of<T>::store(value, word, read))
            return false;
        field = std::move(value);
        return true;
    }
};

template<class T, std::size_t N> struct Of<std::array<T, N>>
{
    static constexpr int words = int(N) * Of<T>::words;
    template<class Read>
    static bool store(std::array<T, N> &field, const std::string *word, const Read &read)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (!Of<T>::store(field[i], word + i * Of<T>::words, read))
                return false;
        return true;
    }
};

template<class T> struct Of<Written<T>>
{
    static constexpr int words = Of<T>::words;
    template<class Read>
    static bool store(Written<T> &field, const std::string *word, const Read &read)
    {
        field.text.clear();
        for (int i = 0; i < words; ++i)
            field.text += (i > 0 ? " " : "") + word[i];
        return Of<T>::store(field.value, word, read);
    }
};

inline std::optional<std::string> text(const std::string &word)
{
    return word;
}

} // namespace fields

// A command's command line: the command declares on it, in order, its plain arguments and its
// options, each bound to a field of its options, and the checks its values must pass; parse
// then reads the words given into those fields.
class CommandLine
{
public:
    // An option declared, for the checks that concern it.
    class Option
    {
    public:
        // Without the option the command line is wrong: "missing -o OUT.tvk".
        Option &required();

    private:
        friend class CommandLine;
        Option(CommandLine &line, std::size_t index)
            : line(&line)
            , index(index)
        { }
        CommandLine *line;
        std::size_t index;
    };

    CommandLine() = default;
    // Not copied: its checks refer to the command line they are declared on.
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    // A plain argument, one word, in the order the arguments come; `name` is its name in the
    // usage (PICTURE).
    void argument(const char *name, std::string &into) { argument(name, into, fields::text, ""); }
    // One that `read` turns into a value; a word it refuses (std::nullopt) is a usage error
    // worded by `form`, in which {value} stands for the word.
    template<class Field, class Read>
    void argument(const char *name, Field &into, Read read, const char *form)
    {
        declare({.name = name, .kind = Kind::Argument, .words = 1, .form = form},
                storing(into, std::move(read)));
    }
    // All the plain arguments after those declared before, `least` at least ("missing FILE").
    void arguments(const char *name, std::vector<std::string> &into, std::size_t least = 1);

    // An option followed by as many words as its field takes (fields::Of); `valueName` is the
    // value's name in the usage (OUT.tvk). A field the option is not given for keeps its value.
    template<class Field> Option option(const char *name, const char *valueName, Field &into)
    {
        return declareOption(name, valueName, Use::Value, into, fields::text);
    }
    // One of whole numbers, refused as `number` words it.
    template<class Field>
    Option option(const char *name, const char *valueName, Field &into, WholeNumber number)
    {
        auto read = [number](const std::string &word) {
            return wholeNumberIn(word, number.lowest, number.highest);
        };
        const Option option = declareOption(name, valueName, Use::Value, into, read);
        bounded(option, number);
        return option;
    }
    // An option that names files the command reads, or writes; with the plain arguments, which
    // it reads, they pass the check that no output names an input or another output and that no
    // stream is read twice.
    template<class Field> Option input(const char *name, const char *valueName, Field &into)
    {
        return declareOption(name, valueName, Use::Read, into, fields::text);
    }
    template<class Field> Option output(const char *name, const char *valueName, Field &into)
    {
        return declareOption(name, valueName, Use::Write, into, fields::text);
    }
    // An option that stands alone: true when given.
    void flag(const char *name, bool &into);

    // Without one of `options` at least, the command line is wrong: `message`.
    void requireOneOf(std::initializer_list<Option> options, std::string message);
    // A check of the command's own, on fields declared before it; it throws UsageError.
    void check(std::function<void()> check);

    // Reads `words`, the words after the command's name, into the fields. Each step is a usage
    // error when the words do not fit it:
    //  1. the words as options and plain arguments. A value follows its option as the next word,
    //     or joined to it ("-oFILE", "--scale=3"); "--" ends the options; "-" and negative
    //     numbers are plain arguments. An unknown option, a missing value, a value given to an
    //     option that stands alone and an option given twice are refused.
    //  2. the files: two inputs (the plain arguments and the values of the input options) that
    //     are the same stream, read twice, or an output that is the same file or stream as an
    //     input or another output, however the names are spelled ("-m A and -o A name the same
    //     file"); before anything is read or written.
    //  3. the number of plain arguments: "missing argument", "unexpected argument WORD".
    //  4. each declaration in turn: the words into its field, refused as it words them; a
    //     required option not given; the checks.
    // Returns false, the fields left as they were, when help was asked for ("-h", "--help"),
    // whatever else the words hold.
    bool parse(const std::vector<std::string> &words);

private:
    enum class Kind { Argument, Arguments, Option, Check };
    enum class Use { Value, Read, Write };
    // Stores the words given in the field; false for words that do not fit it.
    using Store = std::function<bool(const std::string *words, std::size_t count)>;
    struct Declared
    {
        std::string name = {};
        Kind kind = Kind::Option;
        int words = 0; // the words that follow an option; 0 for a flag
        std::string form = {}; // the usage error for words the field does not take
        std::string valueName = {};
        Use use = Use::Value;
        bool required = false;
        std::optional<WholeNumber> bounds = {}; // to fill in the form
        std::size_t least = 0; // the plain arguments that Kind::Arguments needs
        Store store = nullptr;
        std::function<void()> check = nullptr;
        bool given = false;
    };

    template<class Field, class Read> static Store storing(Field &into, Read read)
    {
        return [&into, read = std::move(read)](const std::string *words, std::size_t) {
            return fields::Of<Field>::store(into, words, read);
        };
    }
    template<class Field, class Read>
    Option declareOption(const char *name, const char *valueName, Use use, Field &into, Read read)
    {
        return declare({.name = name,
                        .kind = Kind::Option,
                        .words = fields::Of<Field>::words,
                        .valueName = valueName,
                        .use = use},
                       storing(into, std::move(read)));
    }
    Option declare(Declared declared, Store store);
    void bounded(const Option &option, const WholeNumber &number);

    std::vector<Declared> declared;
};

} // namespace tvk
