// The file streams' Windows cases beyond the shared contract: files that another program holds
// open, several outputs put in place together, the system's reasons, names that Windows folds
// together, and the standard streams compared with named files.
#include "platform/errors.h"
#include "platform/filestream.h"
#include "platform/process.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Reads in binary, so line ends are compared as they are stored. A file that is missing or refuses
// to be opened yields an empty string just as an empty file does, so the tests also check which
// names exist.
std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Replaces whatever the file held before. The stream is a temporary that closes at the end of the
// statement, so no handle of the test's own is left to disturb the sharing that follows.
void put(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Sorted because the order of a directory listing is unspecified. Comparing the whole list with
// the expected one also exposes temporaries that were left behind.
std::vector<std::string> names(const fs::path &dir)
{
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(dir))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

std::wstring wide(const std::string &path)
{
    return fs::path(path).wstring();
}

// A folder of its own for each test and each run. A death test's child runs the test anew in a
// process of its own and works in its parent's folder, which it finds in the environment (set
// for the test's length only).
constexpr const char *ParentFolder = "TOVRIK_FILESTREAM_WIN_FOLDER";

class WindowsFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const char *parent = std::getenv(ParentFolder); parent && *parent) {
            dir = parent;
            // The parent's test body has already put its files here when the child starts over
            // from the top. Without emptying the folder, the child's CreateHardLinkW would fail on
            // a name that already exists.
            fs::remove_all(dir);
            fs::create_directories(dir);
        } else {
            dir = testsupport::makeTemporaryFolder("filestream-win");
            dir.make_preferred();
            ::_putenv_s(ParentFolder, dir.string().c_str());
        }
    }
    void TearDown() override
    {
        // Handles on files in the folder have to be closed by now. One held without delete sharing
        // would stop the removal, and this overload throws on failure.
        fs::remove_all(dir);
        ::_putenv_s(ParentFolder, ""); // gone from the environment
    }
    std::string file(const std::string &name) const { return (dir / name).string(); }

    fs::path dir;
};

// A handle that another program holds on a file, with the sharing it allows.
struct Held
{
    // OPEN_EXISTING never creates the file, so it must have been put there first. On failure the
    // handle is INVALID_HANDLE_VALUE, which the test has to check, as nothing is thrown.
    Held(const std::string &path, DWORD share)
        : handle(::CreateFileW(wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    { }
    ~Held()
    {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    HANDLE handle;
};

// Three ways of holding b.map, all without delete sharing, must stop the writer in its constructor
// and leave both files as they were. A fourth hold that shares everything must not be in the way.
TEST_F(WindowsFiles, AHeldFileIsRefusedWhenTheWriterIsMadeWithItsReason)
{
    put(file("a.map"), "A");
    put(file("b.map"), "B");
    // Without delete sharing it cannot be replaced, without write sharing not written in place.
    for (const DWORD share :
         {DWORD(0), DWORD(FILE_SHARE_READ), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE)}) {
        SCOPED_TRACE("held with sharing " + std::to_string(share));
        // Kept behind a pointer so that the hold can end in the middle of the loop body, before
        // the contents are checked.
        auto held = std::make_unique<Held>(file("b.map"), share);
        ASSERT_NE(held->handle, INVALID_HANDLE_VALUE);
        try {
            // Nothing is written through it, so the exception can only come from making the
            // writer, before a caller has spent work on the output.
            FileWriter writer(file("b.map"));
            ADD_FAILURE() << "the writer was made";
        } catch (const FileCreateError &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + file("b.map"));
            EXPECT_EQ(e.file(), file("b.map"));
            EXPECT_EQ(e.reason(), "it is in use by another program");
        }
        // Together with a file that could be written: neither is.
        const std::string bytes = "NEW";
        // The file that can be written comes first in the list. Had it been put in place before
        // b.map was found to be held, a.map would read "NEW" below instead of "A".
        try {
            writeFilesTogether({{file("a.map"), bytes.data(), bytes.size()},
                                {file("b.map"), bytes.data(), bytes.size()}});
            ADD_FAILURE() << "the files were written";
        } catch (const FileCreateError &e) {
            EXPECT_EQ(e.file(), file("b.map"));
            EXPECT_EQ(e.reason(), "it is in use by another program");
        }
        // Must come before the checks: with sharing 0 the test itself could not open b.map, and
        // contents() would return an empty string instead of "B".
        held.reset();
        EXPECT_EQ(contents(file("a.map")), "A");
        EXPECT_EQ(contents(file("b.map")), "B");
        EXPECT_EQ(names(dir), (std::vector<std::string> {"a.map", "b.map"}));
    }
    // Shared for everything, it is replaced; the old file, still open there, goes when it is
    // let go.
    auto shared = std::make_unique<Held>(file("b.map"),
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    writeWholeFile(file("b.map"), "NEW", 3);
    EXPECT_EQ(contents(file("b.map")), "NEW");
    shared.reset();
    EXPECT_EQ(names(dir), (std::vector<std::string> {"a.map", "b.map"}));
}

// The wording of a system message depends on the language of Windows, so only its form is checked:
// present, on one line and without a closing full stop, ready to be set into a longer message.
TEST_F(WindowsFiles, FailuresCarryTheFileAndTheSystemsReason)
{
    fs::create_directory(dir / "folder");
    const auto check = [](const Error &e, const std::string &path) {
        EXPECT_EQ(e.file(), path);
        const std::string reason = e.reason();
        EXPECT_FALSE(reason.empty()) << e.what();
        // back() on an empty string is undefined, so the form is looked at only when there is a
        // reason; the expectation above has already recorded an empty one.
        if (!reason.empty()) {
            EXPECT_NE(reason.back(), '.') << reason;
            EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << reason;
        }
    };
    // In turn: no such file in a folder that exists, a folder where a file is wanted, and a file
    // whose folders do not exist.
    const std::string cases[] = {file("missing.map"), file("folder"), file("no\\such\\x.map")};
    for (const std::string &path : cases) {
        SCOPED_TRACE(path);
        try {
            FileReader reader(path);
            ADD_FAILURE() << "opened";
        } catch (const FileOpenError &e) {
            check(e, path);
        }
    }
    // missing.map is left out here, because a writer may well create it.
    for (const std::string &path : {file("folder"), file("no\\such\\x.map")}) {
        SCOPED_TRACE(path);
        try {
            FileWriter writer(path);
            ADD_FAILURE() << "created";
        } catch (const FileCreateError &e) {
            check(e, path);
        }
    }
}

// One call covers four kinds of output: a file to replace, a new one, one with a second hard link,
// and a device.
TEST_F(WindowsFiles, OutputsTogetherAreAllPutInPlace)
{
    put(file("old.map"), "old");
    put(file("linked.map"), "linked");
    // The second name tells the two ways of writing apart. Putting a new file under linked.map
    // would cut the link and leave "linked" under other-name.map; writing in place changes what
    // both names show.
    ASSERT_TRUE(::CreateHardLinkW(wide(file("other-name.map")).c_str(),
                                  wide(file("linked.map")).c_str(), nullptr));
    const std::string a = "NEW MAP", b = "NEW PICTURE", c = "IN PLACE", d = "discarded";
    // NUL swallows its bytes, so it must not appear in the listing below, neither as a file nor
    // through a temporary made for it.
    writeFilesTogether({{file("old.map"), a.data(), a.size()},
                        {file("new.bmp"), b.data(), b.size()},
                        {file("linked.map"), c.data(), c.size()},
                        {"NUL", d.data(), d.size()}});
    EXPECT_EQ(contents(file("old.map")), a);
    EXPECT_EQ(contents(file("new.bmp")), b);
    EXPECT_EQ(contents(file("linked.map")), c);
    EXPECT_EQ(contents(file("other-name.map")), c) << "written in place, for both its names";
    EXPECT_EQ(names(dir),
              (std::vector<std::string> {"linked.map", "new.bmp", "old.map", "other-name.map"}))
        << "a temporary or an old file was left behind";
}

// The writing happens in the death test's child and the checks in the parent, on the folder they
// share. The child ends by exiting, so its TearDown does not run and the files stay for the parent
// to inspect.
TEST_F(WindowsFiles, AClosedPipeAmongTheOutputsPutsTheFilesBackAndEndsQuietly)
{
    put(file("old.map"), "old");
    put(file("linked.map"), "linked");
    ASSERT_TRUE(::CreateHardLinkW(wide(file("other-name.map")).c_str(),
                                  wide(file("linked.map")).c_str(), nullptr));
    const std::string bytes = "NEW BYTES";
    const auto writeIntoAClosedPipe = [&] {
        // Standard output into a pipe whose reader has gone; the stream is written last.
        HANDLE read = nullptr, write = nullptr;
        ::CreatePipe(&read, &write, nullptr, 0);
        ::CloseHandle(read);
        ::SetStdHandle(STD_OUTPUT_HANDLE, write);
        writeFilesTogether({{file("old.map"), bytes.data(), bytes.size()},
                            {file("new.bmp"), bytes.data(), bytes.size()},
                            {file("linked.map"), bytes.data(), bytes.size()},
                            {"-", bytes.data(), bytes.size()}});
        // Reached only if the call returns, and then the child ends with status 0 instead of
        // ClosedPipeStatus.
        std::exit(0);
    };
    // The statement runs in the child alone, so the parent keeps its own standard output.
    EXPECT_EXIT(writeIntoAClosedPipe(), testing::ExitedWithCode(ClosedPipeStatus), "");
    // Each output has its own way back: old.map its earlier file, linked.map its earlier bytes,
    // and new.bmp, which did not exist before, has to be gone.
    EXPECT_EQ(contents(file("old.map")), "old");
    EXPECT_EQ(contents(file("linked.map")), "linked");
    EXPECT_EQ(names(dir), (std::vector<std::string> {"linked.map", "old.map", "other-name.map"}));
}

TEST_F(WindowsFiles, NamesWindowsFoldTogetherAreTheSameFile)
{
    // A folder with a long name, so that it has a short 8.3 name of its own.
    const fs::path folder = dir / "Long Folder Name";
    // Created before the short name is asked for, since Windows can only give one for a path that
    // exists.
    fs::create_directory(folder);
    std::wstring shortFolder(MAX_PATH, L'\0');
    // The call returns the length without the terminator, so resizing cuts off the unused nulls
    // that would otherwise become part of the path.
    shortFolder.resize(::GetShortPathNameW(folder.wstring().c_str(), shortFolder.data(), MAX_PATH));
    const std::string shortPath = fs::path(shortFolder).string();
    // On a volume where short names are turned off the call gives the long path back, and the
    // short cases would then prove nothing.
    ASSERT_NE(shortPath, folder.string()) << "no short name";
    const std::string full = (folder / "new.tvk").string();

    // Windows drops dots and spaces at the end of a name, so full + " . " comes down to new.tvk
    // again. The folder "sub" is never made: "sub\.." has to cancel out as text. The last four are
    // near misses, such as the same name one folder up.
    const struct
    {
        std::string other;
        bool same;
    } cases[] = {
        {full + ".", true},
        {full + " ", true},
        {full + " . ", true},
        {(folder / "NEW.TVK").string(), true},
        {(folder / "New.Tvk").string(), true},
        {"\\\\?\\" + full, true},
        {shortPath + "\\new.tvk", true},
        {shortPath + "\\NEW.tvk.", true},
        {folder.generic_string() + "/new.tvk", true},
        {(folder / "sub\\..\\new.tvk").string(), true},
        {(folder / "new.tvk2").string(), false},
        {(folder / "new").string(), false},
        {(dir / "new.tvk").string(), false},
        {"-", false},
    };
    // The new file has to come first, as nothing removes it once put() has made it. While it is
    // absent there is no file to identify, so the answer must come from the names; afterwards the
    // same answers must hold.
    for (const bool exists : {false, true}) {
        if (exists)
            put(full, "x");
        for (const auto &c : cases) {
            SCOPED_TRACE((exists ? "existing: " : "new: ") + full + " / " + c.other);
            const FileRelation wanted = c.same ? FileRelation::SameFile : FileRelation::Different;
            EXPECT_EQ(relationOf(full, FileUse::Write, c.other, FileUse::Write), wanted);
            // The other way round and with one side only read: neither the order nor that use may
            // change the answer.
            EXPECT_EQ(relationOf(c.other, FileUse::Write, full, FileUse::Read), wanted);
        }
    }
}

// Points a standard stream at `handle` for as long as it lives.
class StandardStreamAs
{
public:
    // The previous handle is fetched before the body replaces it. The new one is only borrowed:
    // the destructor puts the old one back and closes nothing, so whoever opened the handle closes
    // it.
    StandardStreamAs(DWORD which, HANDLE handle)
        : m_which(which)
        , m_previous(::GetStdHandle(which))
    {
        ::SetStdHandle(which, handle);
    }
    ~StandardStreamAs() { ::SetStdHandle(m_which, m_previous); }

private:
    DWORD m_which;
    HANDLE m_previous;
};

TEST_F(WindowsFiles, TheStandardStreamsAreComparedAsWhatTheyAre)
{
    put(file("out.map"), "x");
    put(file("in.map"), "y");
    // Shared for everything, so that these handles do not stand in the way when the same files are
    // opened again by name.
    const HANDLE out = ::CreateFileW(wide(file("out.map")).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE in = ::CreateFileW(wide(file("in.map")).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE pipeRead = nullptr, pipeWrite = nullptr;
    ASSERT_TRUE(::CreatePipe(&pipeRead, &pipeWrite, nullptr, 0));
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    const auto W = FileUse::Write, R = FileUse::Read;
    {
        // Standard output is out.map, standard input in.map (as with "> out.map < in.map").
        const StandardStreamAs stdoutIs(STD_OUTPUT_HANDLE, out);
        const StandardStreamAs stdinIs(STD_INPUT_HANDLE, in);
        // The use decides what "-" stands for: standard output when written, standard input when
        // read. Two of the same use are therefore one stream, while opposite uses depend on the
        // files behind them, here out.map and in.map.
        EXPECT_EQ(relationOf("-", W, "-", W), FileRelation::SameStream);
        EXPECT_EQ(relationOf("-", R, "-", R), FileRelation::SameStream);
        EXPECT_EQ(relationOf("-", W, "-", R), FileRelation::Different);
        EXPECT_EQ(relationOf(file("out.map"), W, "-", W), FileRelation::SameFile);
        // The name is folded for case here too, although the other side is known only by its
        // handle.
        EXPECT_EQ(relationOf("-", W, file("OUT.MAP"), R), FileRelation::SameFile);
        EXPECT_EQ(relationOf("-", R, file("in.map"), W), FileRelation::SameFile);
        EXPECT_EQ(relationOf("-", W, file("in.map"), R), FileRelation::Different);
        {
            // Covers the outer standard input until this block ends, when the destructor brings
            // in.map back.
            const StandardStreamAs stdinToo(STD_INPUT_HANDLE, out);
            EXPECT_EQ(relationOf("-", W, "-", R), FileRelation::SameFile) << "one file both ways";
        }
    }
    {
        // Pipes: "-" is only ever the same stream as "-" of the same use.
        const StandardStreamAs stdoutIs(STD_OUTPUT_HANDLE, pipeWrite);
        const StandardStreamAs stdinIs(STD_INPUT_HANDLE, pipeRead);
        EXPECT_EQ(relationOf("-", W, "-", W), FileRelation::SameStream);
        EXPECT_EQ(relationOf("-", R, "-", R), FileRelation::SameStream);
        // These are the two ends of one pipe, and still they count as different.
        EXPECT_EQ(relationOf("-", W, "-", R), FileRelation::Different);
        EXPECT_EQ(relationOf("-", W, file("out.map"), W), FileRelation::Different);
        EXPECT_EQ(relationOf("-", R, file("in.map"), R), FileRelation::Different);
        EXPECT_EQ(relationOf("-", W, "NUL", W), FileRelation::Different);
    }
    // Two device names that differ only in case, with no standard stream involved. By now both
    // blocks have ended and restored the earlier streams, so the handles can be closed.
    EXPECT_EQ(relationOf("NUL", W, "nul", W), FileRelation::SameFile);
    ::CloseHandle(out);
    ::CloseHandle(in);
    ::CloseHandle(pipeRead);
    ::CloseHandle(pipeWrite);
}

} // namespace
