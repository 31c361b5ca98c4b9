// tvk.exe as Windows runs it: its manifest, a pipe that nobody reads any more, outputs that
// another program holds open, and names that Windows takes for one another.
#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "keymap/toolbarfile.h"
#include "platform/process.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The application manifest the program carries, as the loader reads it.
std::string manifestOf(const std::string &program)
{
    // Loading the program as data maps its resources without running its code or loading the
    // libraries it imports.
    const HMODULE module
        = ::LoadLibraryExW(testsupport::toWide(program).c_str(), nullptr,
                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // The failure goes back as if it were the manifest. It holds neither of the wanted elements,
    // so the test fails and prints this text as the reason.
    if (!module)
        return "cannot load " + program;
    // A program without the resource leaves this empty, and the searches in the test then fail.
    std::string text;
    if (const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const HGLOBAL loaded = ::LoadResource(module, found);
        const auto *bytes = static_cast<const char *>(::LockResource(loaded));
        // The resource carries its length apart and need not end in a null, so both are given. The
        // copy is made while the module is still loaded, since the bytes lie inside its mapping.
        if (bytes)
            text.assign(bytes, ::SizeofResource(module, found));
    }
    ::FreeLibrary(module);
    return text;
}

TEST(TvkOnWindows, CarriesAManifestForLongPathsAndUtf8)
{
    const std::string manifest = manifestOf(testsupport::builtProgram("tvk"));
    // Each wanted text runs from the element's opening tag to the "<" that follows its value, so a
    // different namespace or a longer value does not match.
    for (const char *wanted :
         {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
          "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<"})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << " in\n" << manifest;
}

// Every test starts from a folder of its own that holds one readable toolbar file and two older
// outputs, whose known contents show whether tvk has touched them.
class TvkWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("tvk-windows");
        dir.make_preferred();
        keymap::ToolbarPixelBuffer pixels {};
        // The cast keeps the low 16 bits, so the pattern wraps: an index of 9363 would give 65541
        // - 65536 = 5.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint16_t(i * 7);
        keymap::KeyMapCells cells {};
        cells[5] = 0x1E;
        keymap::writeToolbarFile(file("t.tvk"), 120, pixels, cells);
        put("P.bmp", "old picture");
        put("M.map", "old map");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string &name) const { return (dir / name).string(); }
    void put(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        // A directory is listed in no promised order, so the names are sorted before the tests
        // compare them with a fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }
    testsupport::ProgramResult tvk(const std::vector<std::string> &args) const
    {
        return testsupport::runProgram(testsupport::builtProgram("tvk"), args, dir);
    }

    fs::path dir;
};

// A handle that another program holds on a file, with the sharing it allows.
struct Held
{
    // The share flags say what later opens of the file may ask for while this handle stays open.
    // An open that asks for more fails with a sharing violation.
    Held(const std::string &path, DWORD share)
        : handle(::CreateFileW(testsupport::toWide(path).c_str(), GENERIC_READ, share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    { }
    ~Held()
    {
        // CreateFileW reports failure with this value and not with null. The tests that depend on
        // the handle check for the same value.
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    HANDLE handle;
};

TEST_F(TvkWindows, AnOutputHeldByAnotherProgramLeavesBothOutputsAsTheyWere)
{
    // Without delete sharing a held file cannot be replaced; without write sharing it cannot
    // be written in place either. Sharing is decided for each open, whoever holds the other
    // handle: this test stands for the other program.
    for (const DWORD share : {DWORD(FILE_SHARE_READ), DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE)}) {
        // The trace shows the flags as a number: 1 when only reading is shared, 3 when reading and
        // writing are.
        SCOPED_TRACE("held with sharing " + std::to_string(share));
        // The handle closes at the end of each pass, so the second pass opens the file anew with
        // its own sharing. It also relies on the first pass having left both outputs unchanged.
        const Held held(file("M.map"), share);
        ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
        // The picture is free to be written and only the map is held, so the checks below show
        // that a failure on one output leaves the other as it was too.
        const auto result
            = tvk({"extract", file("t.tvk"), "-p", file("P.bmp"), "-m", file("M.map")});
        EXPECT_EQ(result.status, 1);
        // The message names the held file, with its reason where tvk shows reasons.
        EXPECT_EQ(result.err,
                  "tvk: " + file("M.map") + ": cannot create: it is in use by another program\n");
        EXPECT_EQ(testsupport::readWhole(dir / "P.bmp"), "old picture");
        EXPECT_EQ(testsupport::readWhole(dir / "M.map"), "old map");
        EXPECT_EQ(names(), (std::vector<std::string> {"M.map", "P.bmp", "t.tvk"}))
            << "a temporary was left behind";
    }
    // Shared for everything, it is replaced as any file is.
    const Held shared(file("M.map"), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const auto result = tvk({"extract", file("t.tvk"), "-p", file("P.bmp"), "-m", file("M.map")});
    EXPECT_EQ(result.status, 0) << result.err;
    // The map file holds one byte for each cell, so its size alone tells it from the 7 bytes of
    // "old map". The handle is still open here.
    EXPECT_EQ(fs::file_size(dir / "M.map"), keymap::MapCells);
}

TEST_F(TvkWindows, NamesWindowsFoldTogetherAreTheSameOutput)
{
    // A folder with a long name, so that it has a short 8.3 name of its own.
    const fs::path folder = dir / "Long Folder Name";
    fs::create_directory(folder);
    std::wstring shortFolder(MAX_PATH, L'\0');
    // On success the call returns the length without the closing null, so the resize cuts the
    // buffer down to the path itself.
    shortFolder.resize(::GetShortPathNameW(folder.wstring().c_str(), shortFolder.data(), MAX_PATH));
    const std::string longName = (folder / "new.tvk").string();
    // The file does not exist yet and has no short name to ask for, so only the folder is
    // shortened and the file name is added by hand.
    const std::string shortName = fs::path(shortFolder).string() + "\\new.tvk";
    // A volume may keep no short names, and the call then gives back the long path. The cases with
    // a short name would compare a name with itself, so the test stops.
    ASSERT_NE(shortName, longName) << "no short name";
    const std::string slashed = dir.generic_string() + "/Long Folder Name/new.tvk";

    // Windows drops dots and spaces at the end of a path, ignores case and takes either slash. It
    // does none of the trimming after \\?\, so the last case puts its extra dot on the name
    // without that prefix.
    const struct
    {
        std::string a, b;
    } cases[] = {
        {longName, longName + "."},
        {longName, longName + " "},
        {longName, longName + ". ."},
        {longName, (folder / "NEW.TVK").string()},
        {longName, "\\\\?\\" + longName},
        {longName, shortName},
        {longName, slashed},
        {"\\\\?\\" + longName, shortName + "."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        const auto result = tvk({"extract", file("t.tvk"), "-p", c.a, "-m", c.b});
        // The pair is refused with status 2, where an output that cannot be created gives 1.
        // Nothing may be written before that, which also lets all cases share one folder.
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_TRUE(fs::is_empty(folder)) << "an output was written";
    }
    // Names that only look alike are two files.
    const auto result
        = tvk({"extract", file("t.tvk"), "-p", longName, "-m", (folder / "new.tvk2").string()});
    EXPECT_EQ(result.status, 0) << result.err;
}

// Runs tvk with standard output into a pipe whose reader has gone.
testsupport::ProgramResult runIntoClosedPipe(const std::vector<std::string> &args,
                                             const fs::path &scratch)
{
    testsupport::ProgramResult result;
    std::wstring line;
    const std::string program = testsupport::builtProgram("tvk");
    // CreateProcessW takes a single command line, so each argument is quoted to keep a path with
    // spaces in one piece, and the program's own name comes first.
    testsupport::appendQuoted(line, testsupport::toWide(program));
    for (const std::string &arg : args) {
        line += L' ';
        testsupport::appendQuoted(line, testsupport::toWide(arg));
    }
    // The child can use only handles marked as inheritable, so these attributes serve the pipe,
    // the error file and the input alike.
    SECURITY_ATTRIBUTES inherit {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The read end is inheritable too and must be closed before the child starts. Otherwise the
    // child would hold a reader of its own pipe, and its writes would fill the buffer and wait
    // instead of failing.
    HANDLE outRead = nullptr, outWrite = nullptr;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0))
        return result;
    ::CloseHandle(outRead);
    // Errors go to a file, so nobody has to read them while the child runs. It is removed at the
    // end because the test compares the folder's whole list of names.
    const fs::path errPath = scratch / ".stderr";
    const HANDLE err = ::CreateFileW(errPath.wstring().c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    // Without this flag the three handles below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = outWrite;
    startup.hStdError = err;
    PROCESS_INFORMATION process {};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The
    // child keeps the current folder of the test program, which is why the commands name their
    // files by full path.
    const bool started
        = ::CreateProcessW(testsupport::toWide(program).c_str(), line.data(), nullptr, nullptr,
                           TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(outWrite);
    ::CloseHandle(err);
    ::CloseHandle(in);
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code))
            result.status = int(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    // The child has ended by now, so the file holds everything it wrote.
    result.err = testsupport::readWhole(errPath);
    fs::remove(errPath);
    return result;
}

TEST_F(TvkWindows, AClosedPipeEndsTvkQuietly)
{
    image::TBitmap(320, 10, 24).SaveToFile(file("pic.bmp"));
    // Text through std::cout, a file's bytes through the file writer, and two outputs at once.
    const std::vector<std::string> commands[] = {
        {"keys"},
        {"info", file("t.tvk")},
        {"build", file("pic.bmp"), "-o", "-"},
        {"extract", file("t.tvk"), "-p", "-", "-m", file("M.map")},
    };
    for (const auto &args : commands) {
        SCOPED_TRACE(args[0]);
        const auto result = runIntoClosedPipe(args, dir);
        EXPECT_EQ(result.status, platform::ClosedPipeStatus);
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(testsupport::readWhole(dir / "M.map"), "old map")
        << "the map is put back when the picture could not be written";
    // None of the four commands may leave a temporary behind, nor remove a file that was there.
    EXPECT_EQ(names(), (std::vector<std::string> {"M.map", "P.bmp", "pic.bmp", "t.tvk"}));
}

} // namespace
