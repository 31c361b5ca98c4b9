// The command line as the commands see it: plain arguments, options with their values, and the
// files named on it that must not be one.
#include "cli.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using tvk::CommandLine;
using tvk::parseCommandLine;
using tvk::UsageError;
using Words = std::vector<std::string>;

// The options of a command that takes a picture, a map, an output, a size of two numbers and a
// flag.
const std::map<std::string, int> Options
    = {{"-m", 1}, {"-o", 1}, {"--min", 2}, {"--scale", 1}, {"--json", 0}};

std::string usageErrorOf(const Words &args)
{
    try {
        parseCommandLine(args, Options);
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
        CommandLine line;
        ASSERT_NO_THROW(line = parseCommandLine(c.args, Options));
        EXPECT_EQ(line.arguments, c.arguments);
        EXPECT_EQ(line.options, c.options);
    }

    const CommandLine line = parseCommandLine({"--min", "40", "20", "-o", "x"}, Options);
    EXPECT_EQ(line.values("--min"), (Words {"40", "20"}));
    EXPECT_EQ(line.value("--min"), "40");
    EXPECT_EQ(line.value("-o"), "x");
    EXPECT_TRUE(line.has("-o"));
    EXPECT_FALSE(line.has("-m"));
    EXPECT_EQ(line.value("-m"), "");
    EXPECT_TRUE(line.values("-m").empty());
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

    // The message checkFiles gives for `args` of a command whose -m is read and whose -o and
    // --two (two names) are written.
    std::string refusal(const Words &args) const
    {
        try {
            const CommandLine line = parseCommandLine(args, {{"-m", 1}, {"-o", 1}, {"--two", 2}});
            tvk::checkFiles(line, {"-m"}, {"-o", "--two"});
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
