// tvk's files where users keep them: arguments that name the same file however they are spelled,
// standard input and output through pipes, and a file size limit.
#include "keymap/keymap.h"
#include "platform/bitmap.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

using Result = testsupport::ProgramResult;

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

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
        platform::TBitmap picture(320, 12, 24);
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
