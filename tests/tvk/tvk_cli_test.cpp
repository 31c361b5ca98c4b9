// tvk's command line as users of other command-line tools expect it: how options and values are
// written, help and version, usage errors, and exit statuses that scripts can rely on.
#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#endif

namespace fs = std::filesystem;

namespace {

using Result = testsupport::ProgramResult;

const auto readFile = testsupport::readWhole;
const auto writeFile = testsupport::writeWhole;

// A map file with one rectangle of `cell`.
std::string mapWith(int left, int top, int width, int height, std::uint8_t cell)
{
    // The string gets its full length here, so the loops below only overwrite bytes in place and
    // cells outside the rectangle keep 0, which is None. Nothing clips the rectangle, so callers
    // must keep it inside the map.
    std::string map(std::size_t(keymap::MapCells), '\0');
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            map[std::size_t(keymap::cellIndex(x, y))] = char(cell);
    return map;
}

class TvkCli : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("tvk-cli-test");
        image::TBitmap picture(320, 2, 24);
        for (int x = 0; x < 320; ++x)
            picture.SetPixel(x, 1, std::uint32_t(x * 0x010203) & 0xFFFFFF);
        picture.SaveToFile(file("pic.bmp"));
        // A clean map; one whose only finding is a warning (a stray cell); one with an error (a
        // code without an entry).
        writeFile(file("keys.map"), mapWith(0, 0, 20, 20, 0x31));
        writeFile(file("warned.map"), mapWith(5, 5, 1, 1, 0x05));
        writeFile(file("wrong.map"), mapWith(7, 7, 1, 1, 0x75));
        writeFile(file("short.bin"), "not a key file");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string &name) const { return (dir / name).string(); }

    Result run(const std::vector<std::string> &args) const
    {
        return testsupport::runProgram(testsupport::builtProgram("tvk"), args, dir);
    }

    // The commands that tvk --help lists.
    std::vector<std::string> commandNames() const
    {
        // The names are read from the program's own help, so the tests that loop over them take in
        // a new command without being edited.
        const std::string help = run({"--help"}).out;
        // If the heading were missing, find would give npos and substr would throw, which fails
        // the test instead of returning an empty list.
        std::istringstream lines(help.substr(help.find("Commands:\n")));
        std::string line;
        // This drops the heading line itself; the list then runs to the first blank line or to the
        // end of the text.
        std::getline(lines, line);
        std::vector<std::string> names;
        // A row is two spaces, the name, then a space: in "  build     make a toolbar file" the
        // next space is at 7, so 7 - 2 = 5 characters are taken. A continuation line indented by
        // more than two spaces would yield an empty name, so descriptions must stay on one line.
        while (std::getline(lines, line) && !line.empty())
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        return names;
    }

    fs::path dir;
};

TEST_F(TvkCli, OptionsAreWrittenAsCommandLineToolsWriteThem)
{
    // The picture is 2 rows tall: the map's keys below them are noted, however the options
    // are written.
    const Result spaced
        = run({"build", file("pic.bmp"), "-m", file("keys.map"), "-o", file("spaced.tvk")});
    ASSERT_EQ(spaced.status, 0);
    ASSERT_EQ(run({"preview", file("spaced.tvk"), "-o", file("spaced.png"), "--scale", "2"}).status,
              0);
    const std::string toolbar = readFile(file("spaced.tvk"));
    const std::string preview = readFile(file("spaced.png"));
    ASSERT_FALSE(toolbar.empty());

    const struct
    {
        std::vector<std::string> args;
        std::string output; // the file written, which must equal the one written above
        const std::string &expected;
        std::string err = {};
    } cases[] = {
        {{"build", file("pic.bmp"), "-o" + file("a.tvk"), "-m" + file("keys.map")},
         "a.tvk",
         toolbar,
         spaced.err},
        {{"build", "-o", file("b.tvk"), "-m", file("keys.map"), file("pic.bmp")},
         "b.tvk",
         toolbar,
         spaced.err},
        {{"build", file("pic.bmp"), "-m", file("keys.map"), "-o", file("c.tvk"), "--"},
         "c.tvk",
         toolbar,
         spaced.err},
        {{"preview", file("spaced.tvk"), "--scale=2", "-o", file("a.png")}, "a.png", preview},
        {{"preview", "--scale", "2", "-o" + file("b.png"), "--", file("spaced.tvk")},
         "b.png",
         preview},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(readFile(file(c.output)) == c.expected);
    }
}

// A name that starts with "/" is a file on every system: on Windows, one from the root of the
// current drive, never an option written the Windows way.
TEST_F(TvkCli, ANameStartingWithASlashIsAFile)
{
    std::string picture = file("pic.bmp");
#ifdef _WIN32
    // From the root of the drive tvk starts on, the one this test runs on: the picture is put
    // in the current folder, which is there.
    const fs::path here
        = fs::current_path() / ("tvk-slash-" + std::to_string(::_getpid()) + ".bmp");
    // copy_file throws if the target exists; the process id in the name keeps test processes
    // running at the same time apart.
    fs::copy_file(fs::path(picture), here);
    // relative_path drops the drive and the root, and generic_string uses forward slashes:
    // C:\work\a.bmp becomes work/a.bmp, and the slash inserted next makes it /work/a.bmp.
    picture = here.relative_path().generic_string();
    picture.insert(0, "/");
#endif
    // Elsewhere the picture's path must already start with a slash; if it did not, the test would
    // prove nothing.
    ASSERT_EQ(picture.front(), '/');
    const Result result = run({"build", picture, "-o", file("slash.tvk")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(file("slash.tvk")));
#ifdef _WIN32
    // The copy lies in the current folder, not in dir, so TearDown does not remove it. The checks
    // on the run are EXPECTs, so control gets here even when they fail.
    fs::remove(here);
#endif
}

TEST_F(TvkCli, HelpAndVersion)
{
    const Result help = run({"help", "build"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tvk build PICTURE [-m KEYS.map] -o OUT.tvk\n\n", 0), 0u)
        << help.out;
    EXPECT_EQ(help.err, "");
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>> {
             {"build", "--help"},
             {"build", "-h"},
             {"build", file("pic.bmp"), "-o", file("x.tvk"), "--help"}, // nothing is built
             {"build", "-x", "-h"},
             {"build", "-h", "-o"},
         }) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Result result = run(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, help.out);
    }
    EXPECT_FALSE(fs::exists(file("x.tvk")));

    const Result main = run({"help"});
    EXPECT_EQ(main.status, 0);
    EXPECT_EQ(run({"--help"}).out, main.out);
    EXPECT_EQ(run({"-h"}).out, main.out);
    for (const char *says :
         {"\n  build     make a toolbar file", "tvk help COMMAND", "Exit status"})
        EXPECT_NE(main.out.find(says), std::string::npos) << says;

    // Help has help of its own, as every command has.
    const Result helpHelp = run({"help", "help"});
    EXPECT_EQ(helpHelp.status, 0);
    EXPECT_EQ(helpHelp.out.rfind("usage: tvk help [COMMAND]\n", 0), 0u) << helpHelp.out;
    EXPECT_EQ(helpHelp.err, "");

    const Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(std::regex_match(version.out, std::regex("tvk [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

// Every command's help, and the main help, fit a terminal of 80 columns.
TEST_F(TvkCli, HelpFitsIn80Columns)
{
    std::vector<std::string> texts {run({"--help"}).out};
    const std::vector<std::string> names = commandNames();
    // Without a lower bound, a help text whose list was parsed as empty would skip the loop and
    // pass.
    EXPECT_GE(names.size(), 11u);
    for (const std::string &name : names) {
        const Result help = run({"help", name});
        EXPECT_EQ(help.status, 0) << name;
        EXPECT_EQ(help.out.rfind("usage: tvk " + name, 0), 0u) << help.out;
        texts.push_back(help.out);
    }
    std::string line;
    for (const std::string &text : texts) {
        std::istringstream in(text);
        // The length is counted in bytes without the newline, and exactly 80 is allowed. A
        // character outside ASCII would count as more than one.
        while (std::getline(in, line))
            EXPECT_LE(line.size(), 80u) << line;
    }
}

// Standard error is compared as a whole: one line naming the mistake, then the usage of the
// command concerned, or the main usage when no valid command was given.
TEST_F(TvkCli, AWrongCommandLineSaysWhatIsWrongAndShowsTheUsage)
{
    const std::string buildUsage = "usage: tvk build PICTURE [-m KEYS.map] -o OUT.tvk\n";
    const std::string mainUsage = "usage: tvk COMMAND [ARGUMENTS...]\n"
                                  "       tvk help [COMMAND]\n"
                                  "       tvk --version\n";
    const std::string pic = file("pic.bmp");
    // Some cases mark fine borders: "-ob.tvk" counts as a second -o, "--json=" counts as giving a
    // value although it is empty, "--scale=" counts as giving none, and after "--" the text "-o"
    // is a plain argument, one more than build takes.
    const struct
    {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"build", pic, "-x", "-o", "out.tvk"}, "tvk build: unknown option -x\n" + buildUsage},
        {{"build", pic, "--out=a.tvk"}, "tvk build: unknown option --out\n" + buildUsage},
        {{"build", pic, "-o"}, "tvk build: option -o needs a value\n" + buildUsage},
        {{"build", pic, "-o", "a.tvk", "-ob.tvk"},
         "tvk build: option -o given twice\n" + buildUsage},
        {{"build", pic, "-m", "keys.map", "-o", "a.tvk", "-m", "keys.map"},
         "tvk build: option -m given twice\n" + buildUsage},
        {{"zones", "keys.map", "--json", "--json"},
         "tvk zones: option --json given twice\nusage: tvk zones FILE [--json]\n"},
        {{"zones", "keys.map", "--json=yes"},
         "tvk zones: option --json takes no value\nusage: tvk zones FILE [--json]\n"},
        {{"zones", "keys.map", "--json="},
         "tvk zones: option --json takes no value\nusage: tvk zones FILE [--json]\n"},
        {{"preview", "t.tvk", "--scale=", "-o", "a.png"},
         "tvk preview: option --scale needs a value\n"
         "usage: tvk preview TOOLBAR.tvk -o OUT.png [--scale N]\n"
         "       tvk preview PICTURE [-m KEYS.map] -o OUT.png [--scale N]\n"},
        {{"diff", "-q", "-q", "keys.map", "keys.map"},
         "tvk diff: option -q given twice\nusage: tvk diff [-q] A B\n"},
        {{"build", pic, "-o", "a.tvk", "--", "-o", "b.tvk"},
         "tvk build: unexpected argument -o\n" + buildUsage},
        {{"build", pic, "-o", "keys.map", "-m", "keys.map"},
         "tvk build: -m keys.map and -o keys.map name the same file\n" + buildUsage},
        {{}, "tvk: missing command\n" + mainUsage},
        {{"frobnicate"}, "tvk: unknown command frobnicate\n" + mainUsage},
        {{"--frobnicate"}, "tvk: unknown option --frobnicate\n" + mainUsage},
        {{"help", "frobnicate"}, "tvk: unknown command frobnicate\n" + mainUsage},
        {{"help", "build", "extra"}, "tvk: unexpected argument extra\n" + mainUsage},
        {{"--version", "extra"}, "tvk: unexpected argument extra\n" + mainUsage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    // These names are outputs in several cases above, so their absence shows that a usage error
    // stops build before it writes.
    EXPECT_FALSE(fs::exists(file("a.tvk")));
    EXPECT_FALSE(fs::exists(file("b.tvk")));
}

// check and diff report findings as cmp and diff do: 0 nothing found, 1 found, 2 trouble; the
// other commands fail with 1.
TEST_F(TvkCli, ExitStatusesScriptsCanRelyOn)
{
    // The full paths double as expected text, since messages and findings name the file as it was
    // given.
    const std::string keys = file("keys.map"), warned = file("warned.map"),
                      wrong = file("wrong.map"), missing = file("missing.map"),
                      odd = file("short.bin");
    // The statuses combine by severity: a warning alone leaves 0, an error gives 1, and an
    // unreadable file gives 2 even beside an error. An unsuitable value, such as -1 for at, is a
    // failure with 1 and not a usage error with 2.
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string out; // what standard output starts with; "-" for nothing at all
        std::string err; // a part of standard error; "" for nothing at all
    } cases[] = {
        {{"diff", keys, keys}, 0, "-", ""},
        {{"diff", keys, warned}, 1, "KBD_esc (49) -> ", ""},
        {{"diff", "-q", keys, warned}, 1, "-", ""},
        {{"diff", keys, "-q", keys}, 0, "-", ""},
        {{"diff", keys, missing}, 2, "-", missing},
        {{"diff", "-q", missing, keys}, 2, "-", missing},
        {{"diff", keys, odd}, 2, "-", odd},
        {{"diff", keys}, 2, "-", "usage: tvk diff"},
        {{"check", keys}, 0, "-", ""},
        {{"check", warned}, 0, warned + ":5:5: warning: ", ""},
        {{"check", wrong}, 1, wrong + ":7:7: error: ", ""},
        // A file that cannot be read is trouble, whatever the others hold; they are still
        // checked.
        {{"check", keys, missing, warned}, 2, warned + ":5:5: warning: ", missing},
        {{"check", wrong, missing}, 2, wrong + ":7:7: error: ", missing},
        {{"check", odd, keys}, 2, "-", odd},
        {{"check"}, 2, "-", "usage: tvk check"},
        {{"info", missing}, 1, "-", missing},
        {{"at", keys, "-1", "0"}, 1, "-", "lies outside"}, // a negative number is no option
        {{"build", missing, "-o", file("x.tvk")}, 1, "-", missing},
        {{"build", file("pic.bmp"), "-o", file("no/such/folder/x.tvk")}, 1, "-", "x.tvk"},
        {{"build", file("pic.bmp")}, 2, "-", "usage: tvk build"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        // Nothing at all needs its own marker, because an empty prefix would match any output.
        if (c.out == "-")
            EXPECT_EQ(result.out, "");
        else
            EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
        // Likewise an empty string is found in any text, so expecting silence takes a separate
        // comparison.
        if (c.err.empty())
            EXPECT_EQ(result.err, "");
        else
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
}

// The manual page describes every command tvk lists and gives its exit statuses.
TEST_F(TvkCli, TheManualPageHasEveryCommand)
{
#ifdef _WIN32
    // GTEST_SKIP returns from the test, but the code after it is still compiled, so
    // TOVRIK_SOURCE_DIR must be defined on Windows too.
    GTEST_SKIP() << "the source folder is read on the building system only";
#endif
    const std::string page = readFile(TOVRIK_SOURCE_DIR "/tools/tvk/tvk.1");
    // The newlines on both sides match the heading as a whole line, not a mention of it in the
    // text.
    const std::size_t exitStatus = page.find("\n.SH EXIT STATUS\n");
    // This position is where the search for each command's status row starts; from npos, find
    // would match nothing and every command would be reported.
    ASSERT_NE(exitStatus, std::string::npos);
    for (const char *section : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "FILES",
                                "EXAMPLES", "SEE ALSO"})
        EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
    for (const std::string &name : commandNames()) {
        EXPECT_NE(page.find("tvk " + name), std::string::npos) << name;
        // Starting at the heading keeps earlier lines from counting. A row must begin with the
        // command's name followed by a tab.
        EXPECT_NE(page.find("\n" + name + "\t", exitStatus), std::string::npos) << name;
    }
}

} // namespace
