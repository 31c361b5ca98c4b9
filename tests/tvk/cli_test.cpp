// The command line as the commands declare it: plain arguments and options bound to typed
// fields, the values refused in the command's words, and the files named on it that must not
// be one.
#include "cli.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using tvk::CommandLine;
using tvk::UsageError;
using Words = std::vector<std::string>;

// The fields of a command that takes a picture, a map, an output, a size of two numbers and a
// flag, all as text.
struct Given
{
    Words arguments;
    std::optional<std::string> m, o, scale;
    std::optional<std::array<std::string, 2>> min;
    bool json = false;
    bool help = false;

    void setup(CommandLine &line)
    {
        line.arguments("ARGUMENT", arguments, 0);
        line.input("-m", "KEYS.map", m);
        line.output("-o", "OUT", o);
        line.option("--min", "W H", min);
        line.option("--scale", "N", scale);
        line.flag("--json", json);
    }

    // The options given by their names, with their values; "--help" alone when help was asked
    // for.
    std::map<std::string, Words> options() const
    {
        if (help)
            return {{"--help", {}}};
        std::map<std::string, Words> given;
        for (const auto &[name, value] : {std::pair {"-m", m}, {"-o", o}, {"--scale", scale}})
            if (value)
                given[name] = {*value};
        if (min)
            given["--min"] = {(*min)[0], (*min)[1]};
        if (json)
            given["--json"] = {};
        return given;
    }
};

Given parsed(const Words &args)
{
    Given given;
    CommandLine line;
    given.setup(line);
    given.help = !line.parse(args);
    return given;
}

std::string usageErrorOf(const Words &args)
{
    try {
        parsed(args);
    } catch (const UsageError &error) {
        return error.what();
    }
    return "(no error)";
}

TEST(CommandLine, OptionsTakeTheirValuesHoweverTheyAreWritten)
{
    const struct
    {
        Words args;
        Words arguments;
        std::map<std::string, Words> options;
    } cases[] = {
        {{"pic.bmp", "-o", "out.tvk"}, {"pic.bmp"}, {{"-o", {"out.tvk"}}}},
        {{"-oout.tvk", "-mkeys.map", "pic.bmp"},
         {"pic.bmp"},
         {{"-o", {"out.tvk"}}, {"-m", {"keys.map"}}}},
        {{"--scale=3", "a"}, {"a"}, {{"--scale", {"3"}}}},
        {{"--min", "40", "20", "a"}, {"a"}, {{"--min", {"40", "20"}}}},
        {{"--min=40", "20"}, {}, {{"--min", {"40", "20"}}}},
        {{"a", "--json", "b"}, {"a", "b"}, {{"--json", {}}}},
        {{"-", "-o", "-"}, {"-"}, {{"-o", {"-"}}}}, // - is a file name
        {{"at.map", "-1", "-20"}, {"at.map", "-1", "-20"}, {}}, // and so are negative numbers
        {{"-o", "x", "--", "-m", "--json", "--"}, {"-m", "--json", "--"}, {{"-o", {"x"}}}},
        {{"a", "-h", "-x", "-o"}, {}, {{"--help", {}}}}, // help, whatever else is there
        {{"--help", "a"}, {}, {{"--help", {}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Given given;
        ASSERT_NO_THROW(given = parsed(c.args));
        EXPECT_EQ(given.arguments, c.arguments);
        EXPECT_EQ(given.options(), c.options);
    }

    const Given given = parsed({"--min", "40", "20", "-o", "x"});
    EXPECT_EQ(given.min, (std::array<std::string, 2> {"40", "20"}));
    EXPECT_EQ(given.o, "x");
    EXPECT_FALSE(given.m);
    EXPECT_FALSE(given.json);
}

TEST(CommandLine, WhatDoesNotFitIsAUsageError)
{
    const struct
    {
        Words args;
        const char *message;
    } cases[] = {
        {{"-x"}, "unknown option -x"},
        {{"-xyz", "a"}, "unknown option -xyz"},
        {{"--mini=3"}, "unknown option --mini"},
        {{"--sca", "3"}, "unknown option --sca"}, // no abbreviations
        {{"-o"}, "option -o needs a value"},
        {{"a", "--scale="}, "option --scale needs a value"},
        {{"--min", "40"}, "option --min needs 2 values"},
        {{"--min"}, "option --min needs 2 values"},
        {{"-o", "a", "-o", "a"}, "option -o given twice"},
        {{"-oa", "--", "-ob"}, "(no error)"},
        {{"--min", "1", "2", "--min", "3", "4"}, "option --min given twice"},
        {{"--json", "--json"}, "option --json given twice"},
        {{"--json=1"}, "option --json takes no value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(usageErrorOf(c.args), c.message);
    }
}

// A command that takes a file, a required output, a zoom, a height and a size: the values it
// reads, or the usage error it gives.
struct Typed
{
    std::string file;
    std::string output;
    int scale = 3;
    std::optional<int> height;
    std::optional<tvk::Written<std::array<int, 2>>> min;

    void setup(CommandLine &line)
    {
        line.argument("FILE", file);
        line.output("-o", "OUT.png", output).required();
        line.option(
            "--scale", "N", scale,
            {1, 16, "{option} takes a whole number from {lowest} to {highest}, not '{value}'"});
        line.option("--height", "H", height, {1, 120});
        line.option("--min", "W H", min,
                    {1, 1 << 20,
                     "{option} is \"{value}\", not W H with W and H from {lowest} to "
                     "{highest}"});
    }

    std::string read() const
    {
        std::string text = file + " -o " + output + " scale " + std::to_string(scale);
        if (height)
            text += " height " + std::to_string(*height);
        if (min)
            text += " min " + std::to_string(min->value[0]) + "," + std::to_string(min->value[1])
                + " as \"" + min->text + "\"";
        return text;
    }
};

std::string typedOutcome(const Words &args)
{
    Typed typed;
    CommandLine line;
    typed.setup(line);
    try {
        if (!line.parse(args))
            return "(help)";
    } catch (const UsageError &error) {
        return error.what();
    }
    return typed.read();
}

TEST(CommandLine, ValuesAreReadIntoTheirFieldsOrRefusedInTheCommandsWords)
{
    const struct
    {
        Words args;
        std::string outcome;
    } cases[] = {
        {{"a", "-o", "b"}, "a -o b scale 3"}, // a field not given keeps its value
        {{"a", "-o", "b", "--scale", "16", "--height=120"}, "a -o b scale 16 height 120"},
        {{"--scale", "1", "--height", "1", "-ob", "a"}, "a -o b scale 1 height 1"},
        {{"a", "-o", "b", "--min", "040", "4"}, "a -o b scale 3 min 40,4 as \"040 4\""},
        {{"a", "-o", "b", "--scale", "0"}, "--scale takes a whole number from 1 to 16, not '0'"},
        {{"a", "-o", "b", "--scale", "17"}, "--scale takes a whole number from 1 to 16, not '17'"},
        {{"a", "-o", "b", "--scale=3x"}, "--scale takes a whole number from 1 to 16, not '3x'"},
        {{"a", "-o", "b", "--scale", "+3"}, "--scale takes a whole number from 1 to 16, not '+3'"},
        {{"a", "-o", "b", "--scale", " 3"}, "--scale takes a whole number from 1 to 16, not ' 3'"},
        {{"a", "-o", "b", "--scale", ""}, "--scale takes a whole number from 1 to 16, not ''"},
        // The words given are put in the form as they are, never read as a form themselves.
        {{"a", "-o", "b", "--scale", "{option}"},
         "--scale takes a whole number from 1 to 16, not '{option}'"},
        {{"a", "-o", "b", "--height", "-1"},
         "--height is \"-1\", not a whole number from 1 to 120"},
        {{"a", "-o", "b", "--height", "99999999999"},
         "--height is \"99999999999\", not a whole number from 1 to 120"},
        {{"a", "-o", "b", "--min", "4", "0"},
         "--min is \"4 0\", not W H with W and H from 1 to 1048576"},
        {{"a", "-o", "b", "--min", "1048577", "4"},
         "--min is \"1048577 4\", not W H with W and H from 1 to 1048576"},
        // In turn: the files, the number of arguments, then the declarations in their order.
        {{"a", "b", "--scale", "0", "-o", "a"}, "a and -o a name the same file"},
        {{"a"}, "missing -o OUT.png"},
        {{"a", "--scale", "0"}, "missing -o OUT.png"},
        {{}, "missing argument"},
        {{"--scale", "0", "-o", "b"}, "missing argument"},
        {{"a", "b", "-o", "c"}, "unexpected argument b"},
        {{"a", "-o", "b", "--height", "0", "--scale", "0"},
         "--scale takes a whole number from 1 to 16, not '0'"},
        // Syntax first, and help whatever the values.
        {{"a", "--scale", "0", "-x"}, "unknown option -x"},
        {{"--scale", "0", "-h"}, "(help)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(typedOutcome(c.args), c.outcome);
    }
}

// A command of several files and two outputs of which one at least is needed, with a check of
// its own and an argument read by a function of its own.
struct Checked
{
    Words files;
    std::optional<std::string> picture, map;
    tvk::Written<int> position;
    bool json = false;

    void setup(CommandLine &line)
    {
        line.argument(
            "X", position, [](const std::string &word) { return tvk::wholeNumberIn(word, -9, 9); },
            "{option} is \"{value}\", not a digit");
        line.arguments("FILE", files);
        const auto p = line.output("-p", "PICTURE.bmp", picture);
        const auto m = line.output("-m", "KEYS.map", map);
        line.requireOneOf({p, m}, "nothing to extract: give -p PICTURE.bmp, -m KEYS.map or both");
        line.flag("--json", json);
        line.check([this] {
            if (json && !map)
                throw UsageError("--json goes with -m");
        });
    }
};

TEST(CommandLine, ChecksOfTheCommandsOwnComeInTheirTurn)
{
    const struct
    {
        Words args;
        std::string outcome;
    } cases[] = {
        {{"-1", "a", "-p", "b"}, "-1 a"},
        {{"-p", "c", "07", "a", "b", "-m", "d", "--json"}, "07 a b"},
        {{}, "missing argument"},
        {{"1"}, "missing FILE"},
        {{"x", "a"}, "X is \"x\", not a digit"},
        {{"10", "a", "-p", "b"}, "X is \"10\", not a digit"},
        {{"1", "a"}, "nothing to extract: give -p PICTURE.bmp, -m KEYS.map or both"},
        {{"1", "a", "--json"}, "nothing to extract: give -p PICTURE.bmp, -m KEYS.map or both"},
        {{"1", "a", "--json", "-p", "b"}, "--json goes with -m"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Checked checked;
        CommandLine line;
        checked.setup(line);
        std::string outcome;
        try {
            EXPECT_TRUE(line.parse(c.args));
            outcome = checked.position.text;
            for (const std::string &file : checked.files)
                outcome += " " + file;
        } catch (const UsageError &error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

class Files : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("tvk-cli-files");
        for (const char *name : {"a.map", "b.map"})
            std::ofstream(dir / name) << name;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string &name) const { return (dir / name).string(); }

    // The message the command line gives for `args` of a command whose -m is read and whose -o
    // and --two (two names) are written.
    std::string refusal(const Words &args) const
    {
        Words arguments;
        std::optional<std::string> m, o;
        std::optional<std::array<std::string, 2>> two;
        CommandLine line;
        line.arguments("FILE", arguments, 0);
        line.input("-m", "KEYS.map", m);
        line.output("-o", "OUT", o);
        line.output("--two", "A B", two);
        try {
            line.parse(args);
        } catch (const UsageError &error) {
            return error.what();
        }
        return "";
    }

    fs::path dir;
};

TEST_F(Files, NoOutputNamesAnInputOrAnotherOutputAndNoStreamIsReadTwice)
{
    const std::string a = file("a.map"), b = file("b.map"), c = file("c.map"), d = file("d.map");
    const struct
    {
        Words args;
        std::string refusal;
    } cases[] = {
        {{a, a, "-m", a}, ""}, // a file may well be read twice
        {{a, "-o", b, "--two", c, d}, ""},
        {{a, "-", "-m", b}, ""},
        {{a, "-o", "-"}, ""}, // standard input and standard output are two streams
        {{"-", "-m", "-"}, "- and -m - name the same stream"},
        {{"-", "-"}, "- and - name the same stream"},
        {{a, "-o", a}, a + " and -o " + a + " name the same file"},
        {{b, "-m", a, "-o", a}, "-m " + a + " and -o " + a + " name the same file"},
        {{b, "-o", c, "--two", d, c}, "--two " + c + " and -o " + c + " name the same file"},
        {{b, "--two", c, c}, "--two " + c + " and --two " + c + " name the same file"},
        {{b, "--two", "-", "-"}, "--two - and --two - name the same stream"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(refusal(c.args), c.refusal);
    }
}

} // namespace
