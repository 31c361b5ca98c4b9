// tvk's files where users keep them: arguments that name the same file however they are spelled,
// standard input and output through pipes, and a file size limit.
#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

using Result = testsupport::ProgramResult;

const auto readFile = testsupport::readWhole;
const auto writeFile = testsupport::writeWhole;

// Everything a folder holds, names and bytes, hidden files included.
std::map<std::string, std::string> snapshot(const fs::path &dir)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        files[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                         : readFile(entry.path());
    }
    return files;
}

class TvkFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("tvk-files");
        image::TBitmap picture(320, 12, 24);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 320; ++x)
                picture.SetPixel(x, y, std::uint32_t(x * 0x0105 + y * 0x030207) & 0xFFFFFF);
        picture.SaveToFile(file("pic.bmp"));
        keymap::KeyMapCells cells {};
        cells[7] = 0x85;
        writeFile(file("keys.map"), std::string(cells.begin(), cells.end()));
        ASSERT_EQ(
            run({"build", file("pic.bmp"), "-m", file("keys.map"), "-o", file("tb.tvk")}).status,
            0);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string &name) const { return (dir / name).string(); }

    // Runs tvk with `input` on a pipe as its standard input and its standard output on a pipe
    // (or on `shell`'s terms: a command line for /bin/sh that runs "$TVK" itself).
    Result run(const std::vector<std::string> &args, const std::string &input = {},
               const std::string &shell = {}) const
    {
        const std::string program = testsupport::builtProgram("tvk");
        if (shell.empty())
            return testsupport::runProgram(program, args, dir, input);
#ifdef _WIN32
        ADD_FAILURE() << "no /bin/sh on Windows";
        return {};
#else
        ::setenv("TVK", program.c_str(), 1);
        std::vector<std::string> words = {"-c", shell, "sh"};
        words.insert(words.end(), args.begin(), args.end());
        return testsupport::runProgram("/bin/sh", words, dir, input);
#endif
    }

    // Runs a /bin/sh command line in the test folder, with "$TVK" the program.
    Result inFolder(const std::string &command) const
    {
        return run({dir.string()}, {}, "cd \"$1\" && " + command);
    }
    // Runs tvk in the test folder, so that names relative to it reach tvk as they are.
    Result tvkInFolder(std::vector<std::string> args, const std::string &input = {}) const
    {
        args.insert(args.begin(), dir.string());
        return run(args, input, "cd \"$1\" && shift && exec \"$TVK\" \"$@\"");
    }

    fs::path dir;
};

// How an argument may name a file that another argument names too.
enum class Alias { SameText, DotSlash, SymbolicLink, HardLink };

struct AliasCase
{
    const char *name;
    std::vector<std::string> args; // "@NAME" is the test folder's NAME; "%" the aliasing name
    const char *aliased; // the file the aliasing name leads to
};

TEST_F(TvkFiles, ArgumentsThatNameTheSameFileAreRefusedAndNothingChanges)
{
    const AliasCase cases[] = {
        {"build over its map", {"build", "@pic.bmp", "-m", "@keys.map", "-o", "%"}, "keys.map"},
        {"build over its picture", {"build", "@pic.bmp", "-o", "%"}, "pic.bmp"},
        {"extract over its toolbar (-p)", {"extract", "@tb.tvk", "-p", "%"}, "tb.tvk"},
        {"extract over its toolbar (-m)", {"extract", "@tb.tvk", "-m", "%"}, "tb.tvk"},
        {"extract, both outputs one file",
         {"extract", "@tb.tvk", "-p", "@out.bmp", "-m", "%"},
         "out.bmp"},
        {"preview over its picture", {"preview", "@pic.bmp", "-o", "%"}, "pic.bmp"},
        {"preview over its map", {"preview", "@pic.bmp", "-m", "@keys.map", "-o", "%"}, "keys.map"},
        {"preview over its toolbar", {"preview", "@tb.tvk", "-o", "%"}, "tb.tvk"},
    };
    for (const AliasCase &c : cases) {
        for (const Alias alias :
             {Alias::SameText, Alias::DotSlash, Alias::SymbolicLink, Alias::HardLink}) {
            SCOPED_TRACE(std::string(c.name) + ", alias form " + std::to_string(int(alias)));
            fs::remove(dir / "alias");
            fs::remove(dir / "out.bmp");
            if (alias == Alias::HardLink) // a hard link needs the file to be there
                writeFile(dir / "out.bmp", "an earlier picture");
            std::string aliasName;
            switch (alias) {
            case Alias::SameText:
                aliasName = file(c.aliased);
                break;
            case Alias::DotSlash:
                aliasName = (dir / "." / c.aliased).string();
                break;
            case Alias::SymbolicLink:
#ifdef _WIN32
                continue; // symbolic links need a privilege on Windows
#endif
                fs::create_symlink(c.aliased, dir / "alias");
                aliasName = file("alias");
                break;
            case Alias::HardLink:
                fs::create_hard_link(dir / c.aliased, dir / "alias");
                aliasName = file("alias");
                break;
            }
            std::vector<std::string> args;
            for (const std::string &arg : c.args)
                args.push_back(arg == "%" ? aliasName : arg[0] == '@' ? file(arg.substr(1)) : arg);
            const auto before = snapshot(dir);
            const Result r = run(args);
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("usage: tvk " + c.args[0]), std::string::npos) << r.err;
            EXPECT_EQ(snapshot(dir), before);
        }
    }
}

TEST_F(TvkFiles, StandardStreamsCarryTheSameBytesAsFiles)
{
    const std::string toolbar = readFile(file("tb.tvk"));
    const std::string map = readFile(file("keys.map"));

    // Outputs into a pipe.
    EXPECT_EQ(run({"build", file("pic.bmp"), "-m", file("keys.map"), "-o", "-"}).out, toolbar);
    const Result extracted = run({"extract", file("tb.tvk"), "-m", "-", "-p", file("back.bmp")});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.out, map);
    ASSERT_EQ(run({"preview", file("tb.tvk"), "-o", file("preview.png")}).status, 0);
    EXPECT_EQ(run({"preview", file("tb.tvk"), "-o", "-"}).out, readFile(file("preview.png")));

    // Inputs from a pipe, read to their end whatever their size says.
    const Result info = run({"info", "-"}, toolbar);
    EXPECT_EQ(info.status, 0) << info.err;
    std::string named = run({"info", file("tb.tvk")}).out;
    EXPECT_EQ(info.out, named.replace(0, file("tb.tvk").size(), "-"));
    EXPECT_EQ(run({"build", file("pic.bmp"), "-m", "-", "-o", "-"}, map).out, toolbar);
    const Result fromPipe = run({"extract", "-", "-m", file("again.map")}, toolbar);
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(readFile(file("again.map")), map);
    const Result tooLong = run({"info", "-"}, toolbar + std::string(115204, 'x'));
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_NE(tooLong.err.find("more than 115204 bytes"), std::string::npos) << tooLong.err;

    // Standard input and standard output once each.
    EXPECT_EQ(run({"diff", "-", "-"}, toolbar).status, 2);
    EXPECT_EQ(run({"extract", file("tb.tvk"), "-p", "-", "-m", "-"}).status, 2);
}

#ifndef _WIN32
// The standard streams are files like the named ones: a name that is the stream, or a stream
// that is a named file, is refused as two names of one file are, before anything is read or
// written; a name that only stands for a stream is written through it.
TEST_F(TvkFiles, StandardStreamsTakePartInTheSameFileCheck)
{
    writeFile(file("z.zones"), "0 0 1 1 KBD_esc\n");
    writeFile(file("app.map"), readFile(file("keys.map")));
    const struct
    {
        const char *name;
        std::string shell; // run by /bin/sh in the test folder
        int status;
        const char *says; // on standard error
        std::map<std::string, std::string> after; // files that must then hold these bytes
    } cases[] = {
        {"the map written over the picture through a redirection",
         "\"$TVK\" extract tb.tvk -p - -m /dev/stdout > both.out",
         2,
         "-m /dev/stdout and -p - name the same stream",
         {{"both.out", ""}}},
        {"standard input read twice",
         "cat pic.bmp | \"$TVK\" build - -m /dev/stdin -o y.tvk",
         2,
         "- and -m /dev/stdin name the same stream",
         {}},
        {"the output appended to the map that is read",
         "\"$TVK\" paint z.zones -m app.map -o - >> app.map",
         2,
         "-m app.map and -o - name the same file",
         {{"app.map", readFile(file("keys.map"))}}},
        {"the picture read from the file standard output goes to",
         "\"$TVK\" build pic.bmp -o - >> pic.bmp",
         2,
         "pic.bmp and -o - name the same file",
         {{"pic.bmp", readFile(file("pic.bmp"))}}},
        {"/dev/stdout into a redirection writes the stream",
         "\"$TVK\" build pic.bmp -m keys.map -o /dev/stdout > out.tvk",
         0,
         "",
         {{"out.tvk", readFile(file("tb.tvk"))}}},
        {"/dev/stdout appended to keeps what was there",
         "printf 'before' > log; \"$TVK\" paint z.zones -o /dev/stdout >> log",
         0,
         "",
         {}},
        {"a named file and a pipe are never the same",
         "cat tb.tvk | \"$TVK\" extract - -p x.bmp -m - | cat > x.map",
         0,
         "",
         {{"x.map", readFile(file("keys.map"))}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = inFolder(c.shell);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.status == 2) {
            EXPECT_FALSE(fs::exists(file("y.tvk")));
        }
        for (const auto &[name, bytes] : c.after)
            EXPECT_TRUE(readFile(file(name)) == bytes) << name;
    }
    const std::string log = readFile(file("log"));
    EXPECT_EQ(log.substr(0, 6), "before");
    EXPECT_EQ(log.size(), 6u + 38400u);
}

// A map is a map: what is not 38,400 bytes is refused wherever a map is read, before a byte of
// it is used, and nothing is written.
TEST_F(TvkFiles, AKeyMapMustBeOne)
{
    writeFile(file("empty.map"), "");
    writeFile(file("short.map"), "\x85\x01\x02");
    writeFile(file("long.map"), readFile(file("keys.map")) + "x");
    writeFile(file("z.zones"), "0 0 1 1 KBD_esc\n");
    fs::create_directory(dir / "folder.map");
    const struct
    {
        std::string map;
        std::string input; // standard input, for "-"
        std::string says;
    } maps[] = {
        {"tb.tvk", "", "tb.tvk is not a key map (11,524 bytes; a key map has 38,400)"},
        {"empty.map", "", "empty.map is not a key map (0 bytes; a key map has 38,400)"},
        {"short.map", "", "short.map is not a key map (3 bytes; a key map has 38,400)"},
        {"long.map", "", "long.map is not a key map (38,401 bytes; a key map has 38,400)"},
        {"-", readFile(file("keys.map")) + "xy",
         "standard input is not a key map (more than 38,400 bytes; a key map has 38,400)"},
        {"folder.map", "", "folder.map: cannot open: Is a directory"},
    };
    for (const auto &m : maps) {
        for (const std::vector<std::string> &command : std::vector<std::vector<std::string>> {
                 {"build", "pic.bmp", "-o", "out"},
                 {"preview", "pic.bmp", "-o", "out"},
                 {"paint", "z.zones", "-o", "out"},
             }) {
            SCOPED_TRACE(command[0] + " -m " + m.map);
            std::vector<std::string> args = command;
            args.insert(args.end(), {"-m", m.map});
            const Result r = tvkInFolder(args, m.input);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "tvk: " + m.says + "\n");
            EXPECT_FALSE(fs::exists(file("out")));
        }
    }
}

// Failures say which file and why, in the system's words, and show a name as text.
TEST_F(TvkFiles, MessagesNameTheFileAndTheReason)
{
    fs::create_directory(dir / "folder");
    const struct
    {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"info", "missing.map"}, "missing.map: cannot open: No such file or directory"},
        {{"info", "folder"}, "folder: cannot open: Is a directory"},
        {{"info", ""}, "\"\": cannot open: No such file or directory"},
        {{"info", "\x1b[31mred\x07"}, "\\x1B[31mred\\x07: cannot open: No such file or directory"},
        // Marks that reorder or hide text, and tag characters, are shown as escapes.
        {{"info", "evil\u202Egnp.map"},
         "evil\\u202Egnp.map: cannot open: No such file or directory"},
        {{"info", "a\u061Cb\U000E0041"},
         "a\\u061Cb\\U000E0041: cannot open: No such file or directory"},
        {{"build", "pic.bmp", "-o", "folder"}, "folder: cannot create: Is a directory"},
        {{"build", "pic.bmp", "-o", "none/out.tvk"},
         "none/out.tvk: cannot create: No such file or directory"},
        {{"build", "keys.map", "-o", "out.tvk"}, "keys.map: Bitmap image is not valid"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = tvkInFolder(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "tvk: " + c.says + "\n");
    }
}

// A pipe is read as cat reads it: a writer that comes late is waited for, and what does not
// start as a picture is refused at its first bytes, however much more would come.
TEST_F(TvkFiles, PipesAreWaitedForAndToldApartByTheirFirstBytes)
{
    writeFile(file("old.map"), readFile(file("keys.map")));
    const Result late
        = inFolder("mkfifo late.fifo; { sleep 0.3; echo '0 0 2 1 KBD_esc' > late.fifo; } & "
                   "\"$TVK\" paint late.fifo -o old.map; wait");
    EXPECT_EQ(late.status, 0) << late.err;
    const std::string painted = readFile(file("old.map"));
    ASSERT_EQ(painted.size(), 38400u);
    EXPECT_EQ(std::uint8_t(painted[0]), 49);
    EXPECT_EQ(std::uint8_t(painted[1]), 49);

    for (const char *command : {"build", "convert", "preview"}) {
        SCOPED_TRACE(command);
        const Result zero = run({command, "/dev/zero", "-o", file("out")});
        EXPECT_EQ(zero.status, 1);
        EXPECT_NE(zero.err.find("/dev/zero: "), std::string::npos) << zero.err;
        EXPECT_FALSE(fs::exists(file("out")));
    }
}
#endif

TEST_F(TvkFiles, AFileSizeLimitIsAWriteErrorAndLeavesNoTemporary)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit for a process (ulimit -f)";
#endif
    writeFile(file("out.tvk"), "the toolbar before");
    const auto before = snapshot(dir);
    const Result r = run({file("pic.bmp"), file("out.tvk")}, {},
                         "ulimit -f 20; exec \"$TVK\" build \"$1\" -o \"$2\"");
    EXPECT_EQ(r.status, 1) << "ended by a signal instead of failing";
    EXPECT_EQ(r.err, "tvk: " + file("out.tvk") + ": cannot write: File too large\n");
    EXPECT_EQ(snapshot(dir), before);
}

} // namespace
