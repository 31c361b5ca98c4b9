// The file writer's contract case by case, interruptions of a writing process, the readers on
// pipes, and which names lead to the same file. On Windows, the cases that need what only POSIX
// systems have (modes and owners, named pipes in the file system, signals, symbolic links
// without a privilege) are skipped with their reason; the Windows cases are at the end.
#include "platform/errors.h"
#include "platform/filestream.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using namespace platform;

namespace {

#ifdef _WIN32
// Windows has no root whom every permission lets through, and no second user to become.
using uid_t = int;
// Not chosen on Windows, where runningAsRoot() is false; it lets the shared test code compile.
constexpr uid_t Nobody = 0;
bool runningAsRoot()
{
    return false;
}
// Since the answer is constant, runAs() finds that the user it is asked for is the current one and
// runs the work in this process.
uid_t currentUser()
{
    return 0;
}
int processId()
{
    return ::_getpid();
}
int setUmask(int) // no modes for it to mask
{
    return 0;
}
#else
// The user whose files are written in the tests that need a user other than root: root may
// write anywhere, so those cases run in a child process as nobody.
constexpr uid_t Nobody = 65534;
// The effective user counts here, because that is the one file permissions are checked against.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}
uid_t currentUser()
{
    return ::geteuid();
}
// Returns the mask that was in force, which the caller passes back later to restore it.
mode_t setUmask(mode_t mask)
{
    return ::umask(mask);
}
#endif

// A file that cannot be opened gives an empty string, just as an empty file does, so tests that
// care about absence ask fs::exists. On a pipe this reads until the last writer has closed it.
std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Truncates and rewrites the file in place, so an existing file keeps its mode and its other
// names. The stream is a temporary: it is closed at the end of the statement, and the bytes are
// visible to the next line.
void put(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

#ifndef _WIN32
// Uses lstat, so a symbolic link is described itself rather than its target. A failure is recorded
// and leaves the zeroed structure to be returned.
struct stat statOf(const fs::path &path)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}
#endif

// How many names the file has (the C runtime of Windows always says one).
std::uintmax_t linkCount(const fs::path &path)
{
#ifdef _WIN32
    // Asks for no read or write access, which is enough to query the file's information.
    const HANDLE file = ::CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    EXPECT_TRUE(known) << path;
    return known ? info.nNumberOfLinks : 0;
#else
    return statOf(path).st_nlink;
#endif
}

// What a write through the writer gives: "ok", or the message of its failure.
std::string writeThrough(const std::string &path, const std::string &data)
{
    // Failures of the platform library become text here, so that a child process can send them to
    // its parent and a table can hold them. Other exceptions pass through.
    try {
        writeWholeFile(path, data.data(), data.size());
        return "ok";
    } catch (const Error &e) {
        return e.what();
    }
}

// Runs `work` as `user` in a child process (or here, when the user is who we are already) and
// returns what it returned.
std::string runAs(uid_t user, const std::function<std::string()> &work)
{
    // Work done in this process can record test failures directly. In the child below such records
    // would be lost, so only the returned string counts there.
    if (user == currentUser())
        return work();
#ifdef _WIN32
    return "no other user on Windows";
#else
    // The pipe carries the child's result to the parent: element 0 is read by the parent, element
    // 1 written by the child.
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Stays as the result when the change of user fails, so the caller's comparison fails with
        // this text.
        std::string result = "cannot become the user";
        // The group goes first: after setuid the process is no longer root and may not change its
        // group.
        if (::setgid(user) == 0 && ::setuid(user) == 0)
            result = work();
        (void)!::write(channel[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    // The parent has closed its copy of the write end by now. With that copy open, the read below
    // would not see the end of input after the child's exit.
    std::string result;
    char buffer[256];
    // Reads to the end before waiting for the child. In the other order, a result larger than the
    // pipe's buffer would leave the child blocked in its write and the parent blocked in its wait.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return result;
#endif
}

// The names in a folder, hidden ones (temporaries) included.
std::vector<std::string> names(const fs::path &folder)
{
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting lets the tests compare with a literal
    // list.
    std::sort(found.begin(), found.end());
    return found;
}

// Gives each test a temporary folder of its own, so checks of the folder's full listing see just
// what that test made.
class FileStream : public testing::Test
{
protected:
    void SetUp() override { dir = testsupport::makeTemporaryFolder("filestream-test"); }
    void TearDown() override
    {
        // Some tests take write permission away from folders, and entries of such a folder cannot
        // be removed. The owner's permissions are therefore added back first. The entry's own
        // status is examined, so a link to a folder is not followed to something outside.
        for (const auto &entry : fs::recursive_directory_iterator(dir))
            if (fs::is_directory(entry.symlink_status())
#ifdef _WIN32
                || fs::is_regular_file(entry.symlink_status()) // a read-only file is not removed
#endif
            )
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        // The iteration above visits what is inside the folder, not the folder itself.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    // Builds the name without creating anything, so it serves for files that must not exist as
    // well.
    std::string file(const std::string &name) const
    {
        return (dir / name).string();
    }

    fs::path dir;
};

// ---- The writer, case by case ----

struct WriterCase
{
    // Also the suffix of the test's name and the key that reasonToSkipOnWindows() looks up.
    // Renaming a case in one place only would let it run on Windows, and GoogleTest accepts just
    // letters, digits and underscores here.
    const char *name;
    // Makes the files; returns the name to write, relative to the test folder.
    std::function<std::string(const fs::path &dir)> setup;
    bool asUser; // written by a user other than root (nobody) where the tests run as root
    // A `%s` in the message is replaced by the full path, which is known only once the test folder
    // exists.
    const char *outcome; // "ok" or the message
    // Checks what the folder holds afterwards.
    std::function<void(const fs::path &dir)> check;
};

// GoogleTest finds this function by its name and signature and prints the parameter through it,
// instead of dumping the bytes of the structure.
void PrintTo(const WriterCase &c, std::ostream *os)
{
    *os << c.name;
}

// Files that belong to the writing user: nobody's when the tests run as root.
void ownByUser([[maybe_unused]] const fs::path &path)
{
#ifndef _WIN32
    // Giving a file away needs root. Without root the tests write as the current user, who owns
    // the file already. lchown changes a link itself, not what it points to.
    if (runningAsRoot()) {
        EXPECT_EQ(::lchown(path.c_str(), Nobody, Nobody), 0);
    }
#endif
}

#ifdef _WIN32
// What a file's attributes say, or nothing when it is not there.
DWORD attributesOf(const fs::path &path)
{
    // For a missing file the call returns INVALID_FILE_ATTRIBUTES, which has all bits set, so a
    // check that a flag is clear fails then too.
    return ::GetFileAttributesW(path.wstring().c_str());
}

// The writer's cases that need what only POSIX systems have, with the reason.
const char *reasonToSkipOnWindows(const std::string &name)
{
    // These names are compared with those in writerCases; an entry that matches no case has no
    // effect.
    static const std::pair<const char *, const char *> skipped[] = {
        {"existing_file_keeps_mode_and_owner",
         "Windows files have no POSIX mode and owner; the attributes are kept (see "
         "WindowsFileStream.AttributesOfAnExistingFileAreKept)"},
        {"read_only_folder_writable_file_replaced_in_place",
         "a folder refuses new files by its access control list on Windows, which this test "
         "cannot set up under Wine"},
        {"owner_that_cannot_be_kept_written_in_place", "needs root and a second user"},
        {"named_pipe_without_a_reader",
         "Windows has no named pipes in the file system (see "
         "WindowsFileStream.APipeWithAReaderGetsTheBytes)"},
        {"link_into_another_folder", "symbolic links need a privilege on Windows"},
        {"dangling_link_creates_its_target", "symbolic links need a privilege on Windows"},
        {"link_loop", "symbolic links need a privilege on Windows"},
    };
    for (const auto &[skippedName, reason] : skipped)
        if (name == skippedName)
            return reason;
    // A null result means that the case runs.
    return nullptr;
}
#endif

// A folder that takes no new files from the writing user.
void refuseNewFiles(const fs::path &folder)
{
    // Permission bits do not hold root back, so under root the folder only has to be closed to
    // others, and the write is made as nobody. Without root the writer owns the folder, so the
    // owner's own write bit must go; TearDown() adds it back.
    if (runningAsRoot())
        fs::permissions(folder, fs::perms(0755)); // root's, so nobody may not write there
    else
        fs::permissions(folder, fs::perms(0555));
}

// The test writes the three bytes NEW in each case. What varies is the state that setup leaves
// behind, the user who writes, the expected message, and what check finds in the folder
// afterwards.
const WriterCase writerCases[] = {
    {"new_file", [](const fs::path &) { return "kbd.map"; }, false, "ok",
     [](const fs::path &d) {
         EXPECT_EQ(contents(d / "kbd.map"), "NEW");
#ifdef _WIN32
         // Both flags must be clear on a new file, whatever the writer used for its temporary on
         // the way.
         EXPECT_EQ(attributesOf(d / "kbd.map") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
                   0u)
             << "the temporary's hidden attribute stayed";
#else
         // 0666 & ~022 is 0644: a new file must get the mode an ordinary creation gives, not the
         // mode of some private temporary.
         EXPECT_EQ(statOf(d / "kbd.map").st_mode & 07777, 0644u) << "0666 less the umask 022";
#endif
     }},
    {"existing_file_keeps_mode_and_owner",
     [](const fs::path &d) {
         // Longer than NEW, so an overwrite without truncation would leave a visible tail.
         put(d / "kbd.map", "older and longer");
         // 0640 differs from the 0644 that the umask would give a new file, so a lost mode shows
         // in the check.
         fs::permissions(d / "kbd.map", fs::perms(0640));
#ifndef _WIN32
         if (runningAsRoot()) { // a file of another user, saved over by root
             EXPECT_EQ(::chown((d / "kbd.map").c_str(), Nobody, Nobody), 0);
         }
#endif
         return "kbd.map";
     },
     false, "ok",
     [](const fs::path &d) {
         EXPECT_EQ(contents(d / "kbd.map"), "NEW");
#ifndef _WIN32
         const struct stat st = statOf(d / "kbd.map");
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         // When root saves over nobody's file, a freshly created replacement would belong to root.
         // Finding nobody here shows that the owner and group were carried over.
         EXPECT_EQ(st.st_uid, runningAsRoot() ? Nobody : ::geteuid());
         EXPECT_EQ(st.st_gid, runningAsRoot() ? Nobody : ::getegid());
#endif
     }},
    {"hard_link_both_names_see_the_new_bytes",
     [](const fs::path &d) {
         put(d / "kbd.map", "old");
         // Two names for one file. Renaming a temporary over kbd.map would detach it from
         // other.map, which would keep the old bytes.
         fs::create_hard_link(d / "kbd.map", d / "other.map");
         return "kbd.map";
     },
     false, "ok",
     [](const fs::path &d) {
         EXPECT_EQ(contents(d / "kbd.map"), "NEW");
         EXPECT_EQ(contents(d / "other.map"), "NEW");
         // A count of 1 would mean that the two names had been separated, even if both happened to
         // hold the right bytes.
         EXPECT_EQ(linkCount(d / "kbd.map"), 2u);
     }},
    {"read_only_folder_writable_file_replaced_in_place",
     [](const fs::path &d) {
         // Creating or renaming a temporary needs write permission on the folder, while
         // overwriting needs it on the file. This setup grants only the second, so the bytes have
         // to go into the existing file. The folder is closed last, once its file is in it.
         fs::create_directories(d / "card");
         put(d / "card/kbd.map", "old contents");
         ownByUser(d / "card/kbd.map");
         refuseNewFiles(d / "card");
         return "card/kbd.map";
     },
     true, "ok",
     [](const fs::path &d) {
         EXPECT_EQ(contents(d / "card/kbd.map"), "NEW");
         EXPECT_EQ(names(d / "card"), std::vector<std::string> {"kbd.map"});
     }},
    {"owner_that_cannot_be_kept_written_in_place",
     []([[maybe_unused]] const fs::path &d) {
         // Another user's file that everybody may write, in a folder everybody may write.
         if (!runningAsRoot())
             return std::string("skip");
#ifndef _WIN32
         fs::create_directories(d / "shared");
         // Set explicitly, because the umask of 022 takes the write bit for group and others from
         // a folder at its creation.
         fs::permissions(d / "shared", fs::perms(0777));
         put(d / "shared/kbd.map", "old");
         // Nobody may write this file, but could not give a new one to root. Replacing it would
         // change the owner, so the writer must overwrite it in place.
         fs::permissions(d / "shared/kbd.map", fs::perms(0666));
#endif
         return std::string("shared/kbd.map");
     },
     true, "ok",
     [](const fs::path &d) {
         if (!runningAsRoot())
             return;
         EXPECT_EQ(contents(d / "shared/kbd.map"), "NEW");
#ifndef _WIN32
         // Owner 0 is root, who made the file in setup; the write itself ran as nobody.
         EXPECT_EQ(statOf(d / "shared/kbd.map").st_uid, 0u) << "still root's";
#endif
         EXPECT_EQ(names(d / "shared"), std::vector<std::string> {"kbd.map"});
     }},
    {"read_only_file",
     [](const fs::path &d) {
         put(d / "kbd.map", "keep");
         ownByUser(d / "kbd.map");
         fs::permissions(d / "kbd.map", fs::perms(0444));
         // The folder is open to everyone, so a temporary could be created and renamed over the
         // file. The file's own mode is then the sole obstacle, and the write must still be
         // refused.
         fs::permissions(d, fs::perms(0777));
         return "kbd.map";
     },
     true, "Cannot create file %s",
     [](const fs::path &d) { EXPECT_EQ(contents(d / "kbd.map"), "keep"); }},
    {"folder_as_target",
     [](const fs::path &d) {
         fs::create_directories(d / "folder");
         return "folder";
     },
     false, "Cannot create file %s",
     [](const fs::path &d) { EXPECT_TRUE(fs::is_directory(d / "folder")); }},
    {"missing_folder", [](const fs::path &) { return "missing/kbd.map"; }, false,
     "Cannot create file %s", [](const fs::path &d) { EXPECT_FALSE(fs::exists(d / "missing")); }},
    {"named_pipe_without_a_reader",
     []([[maybe_unused]] const fs::path &d) {
#ifndef _WIN32
         // A blocking open for writing waits until a reader appears, so a writer that opened the
         // pipe that way would hang here instead of reporting a failure.
         EXPECT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
#endif
         return "pipe";
     },
     false, "Cannot create file %s", [](const fs::path &) {}},
    {"link_into_another_folder",
     [](const fs::path &d) {
         fs::create_directories(d / "elsewhere");
         put(d / "elsewhere/real.map", "old");
         // A relative target is resolved from the folder that holds the link, not from the working
         // directory, so this points to elsewhere/real.map inside the test folder.
         fs::create_symlink("elsewhere/real.map", d / "link.map");
         return "link.map";
     },
     false, "ok",
     [](const fs::path &d) {
         // Renaming a temporary over link.map would have turned the link into a regular file and
         // left the real one old.
         EXPECT_TRUE(fs::is_symlink(d / "link.map"));
         EXPECT_EQ(contents(d / "elsewhere/real.map"), "NEW");
         // The common check for leftover temporaries looks at the top folder only; this one covers
         // the folder of the link's target.
         EXPECT_EQ(names(d / "elsewhere"), std::vector<std::string> {"real.map"});
     }},
    {"dangling_link_creates_its_target",
     [](const fs::path &d) {
         fs::create_directories(d / "elsewhere");
         // The target's folder exists but the target does not, so the write has to create the file
         // where the link points.
         fs::create_symlink("elsewhere/new.map", d / "link.map");
         return "link.map";
     },
     false, "ok",
     [](const fs::path &d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.map"));
         EXPECT_EQ(contents(d / "elsewhere/new.map"), "NEW");
         EXPECT_EQ(names(d / "elsewhere"), std::vector<std::string> {"new.map"});
     }},
    {"link_loop",
     [](const fs::path &d) {
         // Each link names the other, so following them never arrives at a file, and the writer
         // has to give up with an error rather than go round.
         fs::create_symlink("b.map", d / "a.map");
         fs::create_symlink("a.map", d / "b.map");
         return "a.map";
     },
     false, "Cannot create file %s",
     [](const fs::path &d) {
         // Looks at the link itself, which works even though the loop cannot be resolved.
         EXPECT_TRUE(fs::is_symlink(d / "a.map"));
         EXPECT_TRUE(fs::is_symlink(d / "b.map"));
     }},
    {"name_of_255_bytes",
     [](const fs::path &d) {
         // 255 is the usual limit for one name in a folder. A temporary named after the target
         // with something added would exceed it and could not be created.
         put(d / std::string(255, 'n'), "old");
         return std::string(255, 'n');
     },
     false, "ok", [](const fs::path &d) { EXPECT_EQ(contents(d / std::string(255, 'n')), "NEW"); }},
    {"new_name_of_255_bytes", [](const fs::path &) { return std::string(255, 'm'); }, false, "ok",
     [](const fs::path &d) { EXPECT_EQ(contents(d / std::string(255, 'm')), "NEW"); }},
};

// Joins the temporary folder with a table entry, so each case starts in an empty folder.
class Writer : public FileStream, public testing::WithParamInterface<WriterCase>
{ };

// Prepares one case, writes through the library as the case's user, and compares first the outcome
// text and then the state of the folder.
TEST_P(Writer, KeepsItsContract)
{
    const WriterCase &c = GetParam();
#ifdef _WIN32
    if (const char *reason = reasonToSkipOnWindows(c.name))
        GTEST_SKIP() << reason;
#endif
    // Fixed before setup so that the modes of new files do not depend on the environment; a forked
    // child inherits it. It is put back on the skip path too, because it belongs to the whole
    // process.
    const auto umaskBefore = setUmask(022);
    const std::string name = c.setup(dir);
    // Setup returns this word instead of a file name when the case cannot be arranged for the
    // current user.
    if (name == "skip") {
        setUmask(umaskBefore);
        GTEST_SKIP() << "needs root to make another user's file";
    }
    const std::string path = file(name);
    // The switch is made only from root. An ordinary user already is the non-root writer that the
    // case asks for.
    const uid_t user = c.asUser && runningAsRoot() ? Nobody : currentUser();
    const std::string outcome = runAs(user, [&] { return writeThrough(path, "NEW"); });
    setUmask(umaskBefore);
    std::string expected = c.outcome;
    // Replaces the two characters `%s`. An outcome of "ok" has none and stays as it is.
    if (const auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, path);
    EXPECT_EQ(outcome, expected);
    c.check(dir);
    // No temporary stays in the test folder, whatever happened.
    for (const std::string &entry : names(dir))
        EXPECT_NE(entry.front(), '.') << entry;
}

// The last argument supplies the test's suffix, which gives names such as
// Cases/Writer.KeepsItsContract/new_file.
INSTANTIATE_TEST_SUITE_P(Cases, Writer, testing::ValuesIn(writerCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileStream, NothingReachesTheTargetBeforeTheCommit)
{
    const std::string path = file("out.bin");
    put(path, "old contents that are longer");
    {
        FileWriter writer(path);
        writer.write("new", 3);
        // Read while the writer is still open and holds three bytes: the target must show neither
        // the new bytes nor a truncated file.
        EXPECT_EQ(contents(path), "old contents that are longer") << "visible before commit";
        writer.commit();
    }
    EXPECT_EQ(contents(path), "new");
    {
        // The inner scope makes the destructor run before the checks below, which then see what an
        // abandoned write leaves.
        FileWriter abandoned(path);
        abandoned.write("half", 4);
    } // destroyed without commit, as when a later step throws
    // The four bytes of the abandoned write are gone, and the earlier commit is untouched.
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(names(dir), std::vector<std::string> {"out.bin"});
}

TEST_F(FileStream, AFullDeviceIsAWriteError)
{
    // /dev/full is a device on which writes fail for lack of space; not every system has it.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Opening the device succeeds. Whether the failure then shows in write() or in commit()
    // depends on buffering, so both stand inside the one expectation.
    FileWriter writer("/dev/full");
    EXPECT_THROW(
        {
            writer.write("x", 1);
            writer.commit();
        },
        WriteError);
    // Through a link, too: the device is written as it is, and the link stays.
    fs::create_symlink("/dev/full", dir / "full");
    EXPECT_EQ(writeThrough(file("full"), "x"), "Stream write error");
    EXPECT_TRUE(fs::is_symlink(dir / "full"));
}

TEST_F(FileStream, AFileSizeLimitIsAWriteErrorThatKeepsTheEarlierFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit for a process (RLIMIT_FSIZE)";
#else
    // In a child, so that the limit stays there. The writer itself keeps SIGXFSZ from ending
    // the process.
    const std::string path = file("kbd.map");
    // The parent makes the earlier file before the fork, where no size limit applies to it.
    put(path, "earlier");
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit small {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // 38400 bytes is far over the limit of 1000, so the write fails part of the way. The exit
        // code carries the verdict, since a failure recorded in the child would not reach the
        // parent's results.
        const std::string big(38400, 'k');
        ::_exit(writeThrough(path, big) == "Stream write error" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked before the exit code, which has a meaning only for a process that ended by itself.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // An overwrite in place would have left the file truncated or partly filled by now.
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(names(dir), std::vector<std::string> {"kbd.map"});
#endif
}

TEST_F(FileStream, ANamedPipeWithAReaderGetsTheBytes)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no named pipes in the file system (see "
                    "WindowsFileStream.APipeWithAReaderGetsTheBytes)";
#else
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    // More than the 65536 bytes a Linux pipe holds by default, so the writer must carry on while
    // the reader drains it.
    const std::string data(200000, 'p');
    std::string received;
    // Opening the pipe for reading blocks until a writer opens it, so this needs a thread of its
    // own.
    std::thread reader([&] { received = contents(file("pipe")); });
    // The reader's open may come a moment later; a pipe that nobody reads yet is refused.
    std::string outcome;
    // Up to 500 attempts with 2 ms between them, about one second. The loop ends at the first
    // "ok", so the data is sent once.
    for (int i = 0; i < 500 && (outcome = writeThrough(file("pipe"), data)) != "ok"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    reader.join();
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(received, data);
    // Still a pipe: it was written to, not replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
#endif
}

// ---- Interruptions ----

TEST_F(FileStream, AnInterruptedWriteLeavesTheOldOrTheNewFileAndNoTemporary)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs POSIX signals sent to a forked writer";
#else
    const std::string path = file("out.tvk");
    // Both contents have the same length, 1 MiB, and differ in every byte, so a mixture of the two
    // would match neither.
    const std::string before(1 << 20, 'o');
    const std::string after(1 << 20, 'n');
    put(path, before);
    // Forks a child that writes the new contents and exits inside the lambda; only the parent
    // returns from it. Writing 4096 bytes at a time makes 256 calls, which gives a signal many
    // places to land.
    const auto writeInChild = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            FileWriter writer(path);
            for (std::size_t at = 0; at < after.size(); at += 4096)
                writer.write(after.data() + at, 4096);
            writer.commit();
            ::_exit(0);
        }
        return child;
    };
    // How long one whole write takes here, to spread the signals over it.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(writeInChild(), &status, 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    // The timing run has replaced the file, so the old contents are restored before the first
    // round.
    put(path, before);

    // A fixed seed repeats the sequence of fractions from run to run; the exact points of
    // interruption still vary with scheduling.
    std::mt19937 random(20261222);
    int interrupted = 0;
    for (int round = 0; round < 100; ++round) {
        // Even rounds send SIGTERM, odd ones SIGINT, so both take part equally.
        const int signal = round % 2 ? SIGINT : SIGTERM;
        const pid_t child = writeInChild();
        // The delay lies between zero and 1.2 times a whole write. With a write of 10 ms that is
        // up to 12 ms, so some signals come before the writer has started and some after it has
        // finished.
        std::this_thread::sleep_for(
            std::chrono::duration_cast<std::chrono::microseconds>(whole * 1.2)
            * std::uniform_real_distribution<double>(0, 1)(random));
        ::kill(child, signal);
        // Until it is waited for, an ended child keeps its process number, so a late signal cannot
        // hit an unrelated process.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            // The child has to end by the signal itself, not by an exit code, so that its parent
            // can tell that it was interrupted.
            EXPECT_EQ(WTERMSIG(status), signal) << "round " << round;
            ++interrupted;
        } else {
            // No signal ended the child, so its write must have completed normally.
            EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
        }
        const std::string now = contents(path);
        // Compared inside ASSERT_TRUE so that a mismatch prints the size rather than megabytes of
        // text.
        ASSERT_TRUE(now == before || now == after) << "round " << round << ": " << now.size();
        ASSERT_EQ(names(dir), std::vector<std::string> {"out.tvk"}) << "round " << round;
        put(path, before);
    }
    // Without this, a machine on which nearly all the writes finished first would pass without
    // having tested an interruption.
    EXPECT_GT(interrupted, 10) << "the signals came too late to test anything";
#endif
}

// Outputs put in place together, interrupted while the last one, a pipe, waits for its reader:
// the files already replaced get their old contents back before the process ends.
TEST_F(FileStream, AnInterruptionWhileAStreamWaitsPutsTheReplacedFilesBack)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs POSIX signals sent to a forked writer";
#else
    put(file("old.bmp"), "old picture");
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    // A reader that never reads: the pipe fills and the writer waits.
    const int reader = ::open(file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the read end open at once although nobody writes yet. While this descriptor
    // is open, the pipe counts as having a reader, and the writer's open succeeds.
    ASSERT_GE(reader, 0);
    // The 1 MiB stream is far more than the pipe's buffer, so the child stays blocked in its
    // write, while the two files are small and done quickly.
    const std::string picture = "new picture", stream(1 << 20, 's');
    const pid_t child = ::fork();
    if (child == 0) {
        writeFilesTogether({{file("old.bmp"), picture.data(), picture.size()},
                            {file("new.map"), picture.data(), picture.size()},
                            {file("pipe"), stream.data(), stream.size()}});
        ::_exit(0);
    }
    // Wait until the files are in place and the stream is being written.
    for (int i = 0; i < 500 && contents(file("old.bmp")) != picture; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above lasts at most about 5 seconds, and this records a failure if the file was not
    // replaced by then.
    EXPECT_EQ(contents(file("old.bmp")), picture);
    // The new contents of old.bmp do not prove that the later outputs were reached, so the child
    // gets a little longer to arrive at the pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(reader);
    // Restoring the files must not swallow the signal: the process still ends by SIGINT.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_EQ(contents(file("old.bmp")), "old picture");
    // new.map did not exist before, so undoing it means removing it. The pipe was there from the
    // start and stays.
    EXPECT_EQ(names(dir), (std::vector<std::string> {"old.bmp", "pipe"}));
#endif
}

// ---- Readers ----

TEST_F(FileStream, ReaderReadsWhatThereIsAndFailsOnShortExactReads)
{
    put(file("data"), "abcdef");
    {
        FileReader reader(file("data"));
        EXPECT_TRUE(reader.regular());
        EXPECT_EQ(reader.size(), 6u);
        char buffer[10] {};
        // Of the six bytes, the first read takes 4. The second asks for 10 and gets the remaining
        // 2, which is not an error.
        EXPECT_EQ(reader.read(buffer, 4), 4u);
        EXPECT_EQ(reader.read(buffer, 10), 2u);
    }
    // Opened anew because the first reader stands at the end of the file.
    FileReader again(file("data"));
    char buffer[10] {};
    // One byte more than the file holds, so the exact read has to throw instead of returning a
    // short count.
    EXPECT_THROW(again.readExact(buffer, 7), ReadError);

    // A folder is refused at opening with the same message as a missing file. On POSIX systems,
    // open() itself accepts a folder for reading, so its success alone does not settle the
    // question.
    for (const std::string &path : {file("absent"), dir.string()}) {
        try {
            FileReader r(path);
            ADD_FAILURE() << path;
        } catch (const FileOpenError &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}

// A writer that starts late is waited for, as cat waits for it: the pipe is not taken as
// empty because nobody has opened it for writing yet.
TEST_F(FileStream, ANamedPipeIsReadFromAWriterThatOpensItLate)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no named pipes in the file system";
#else
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    std::thread writer([this] {
        // Gives the reader below time to be the first at the pipe, which is the situation under
        // test.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int fd = ::open(file("pipe").c_str(), O_WRONLY);
        // A failed assertion leaves this lambda only, not the test.
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "late", 4), 4);
        ::close(fd);
    });
    FileReader reader(file("pipe"));
    EXPECT_FALSE(reader.regular());
    char buffer[8];
    // The read fills the buffer before the string is built from it: the pointer and the count are
    // both evaluated first, and the characters are copied afterwards.
    EXPECT_EQ(std::string(buffer, reader.read(buffer, sizeof buffer)), "late");
    writer.join();
#endif
}

TEST_F(FileStream, APipeIsReadToItsEndBoundedByTheLimit)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs a pipe named by /proc/self/fd (see "
                    "WindowsFileStream.APipeIsReadToItsEndBoundedByTheLimit)";
#else
    // Without this, the write that follows the closing of the read end would end the whole test
    // process.
    const auto pipeHandler = std::signal(SIGPIPE, SIG_IGN); // the refused writer gets EPIPE
    const struct
    {
        // A limit equal to the size fits, and one byte more does not. 300000 bytes exceed what the
        // pipe holds at once, so they are read while the thread is still writing.
        std::size_t bytes, limit;
        bool fits;
    } cases[]
        = {{0, 10, true}, {38400, 38400, true}, {38401, 38400, false}, {300000, 400000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, limit " + std::to_string(c.limit));
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::thread writer([&] {
            const std::string data(c.bytes, 'q');
            for (std::size_t at = 0; at < data.size();) {
                // A pipe may accept only part of what it is offered, so the loop goes on from the
                // first byte not yet taken.
                const ssize_t n = ::write(ends[1], data.data() + at, data.size() - at);
                if (n <= 0)
                    break;
                at += std::size_t(n);
            }
            ::close(ends[1]);
        });
        // This name leads to the pipe behind the descriptor, so a function that takes a path can
        // read it.
        const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
        if (c.fits) {
            EXPECT_EQ(readWholeFile(path, c.limit).size(), c.bytes);
        } else {
            EXPECT_THROW(readWholeFile(path, c.limit), ReadError);
        }
        ::close(ends[0]);
        // The read end is closed before the join: a writer still blocked on a full pipe then gets
        // its error and leaves the loop, where otherwise the join could wait forever.
        writer.join();
    }
    // The disposition belongs to the process, so the tests that follow get back what was set
    // before.
    std::signal(SIGPIPE, pipeHandler);
#endif
}

// ---- Identity ----

TEST_F(FileStream, SameFileLooksThroughNamesToTheFile)
{
    put(file("a.map"), "a");
    put(file("b.map"), "b");
    fs::create_hard_link(dir / "a.map", dir / "hard.map");
    // The folder must exist for names such as sub/../a.map to resolve.
    fs::create_directories(dir / "sub");
    struct Case
    {
        std::string a, b;
        bool same;
    };
    // Names without a file are covered too: new.map does not exist, so it can be matched by its
    // folder and name but not by a file's identity. `-` is standard output when written and
    // standard input when read, hence not the same even as itself here.
    std::vector<Case> cases = {
        {file("a.map"), file("a.map"), true},
        {file("a.map"), (dir / "sub/../a.map").string(), true},
        {file("a.map"), (dir / "./a.map").string(), true},
        {file("a.map"), file("hard.map"), true},
        {file("a.map"), file("b.map"), false},
        {file("new.map"), (dir / "sub/../new.map").string(), true},
        {file("new.map"), file("newer.map"), false},
        {file("new.map"), file("sub/new.map"), false},
        {file("a.map"), "-", false},
        {"-", "-", false},
    };
#ifdef _WIN32
    // Names differ in case only, and in the kind of separator: the same file.
    cases.push_back({file("a.map"), file("A.MAP"), true});
    // Neither file exists, so the case of the letters has to be disregarded without help from an
    // existing file.
    cases.push_back({file("new.map"), file("NEW.map"), true});
    cases.push_back({file("a.map"), dir.string() + "\\a.map", true});
#else
    fs::create_symlink("a.map", dir / "soft.map");
    fs::create_symlink("new.map", dir / "dangling.map");
    cases.push_back({file("a.map"), file("soft.map"), true});
    // The link's target is missing, yet writing to either name would create the same file.
    cases.push_back({file("new.map"), file("dangling.map"), true});
#endif
    for (const auto &c : cases) {
        // Both orders are tried, with the names exchanged while the first stays the one that is
        // written.
        EXPECT_EQ(sameFile(c.a, FileUse::Write, c.b, FileUse::Read), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(sameFile(c.b, FileUse::Write, c.a, FileUse::Read), c.same) << c.b << " / " << c.a;
    }
}

#ifndef _WIN32
// Standard input and output set as a shell sets them, for one table of relations each.
class StandardStreams
{
public:
    // Keeps duplicates of the current streams and then puts the given descriptors in their place.
    // `in` and `out` themselves remain the caller's to close.
    StandardStreams(int in, int out)
        : m_in(::dup(STDIN_FILENO))
        , m_out(::dup(STDOUT_FILENO))
    {
        // Text still buffered would otherwise come out after the switch and land in the test's
        // file or pipe.
        std::fflush(stdout);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
    }
    // Puts the original streams back, also when a test leaves the scope early, and then releases
    // the duplicates.
    ~StandardStreams()
    {
        ::dup2(m_in, STDIN_FILENO);
        ::dup2(m_out, STDOUT_FILENO);
        ::close(m_in);
        ::close(m_out);
    }

private:
    // Duplicates of the original descriptors, open for as long as the object lives.
    int m_in, m_out;
};

TEST_F(FileStream, NamesAreComparedWithTheStandardStreamsTheyStandFor)
{
    put(file("in.bmp"), "BM");
    put(file("app.map"), "old");
    fs::create_symlink("/dev/stdout", dir / "out-link");
    constexpr auto R = FileUse::Read;
    constexpr auto W = FileUse::Write;
    constexpr auto Different = FileRelation::Different;
    constexpr auto SameStream = FileRelation::SameStream;
    constexpr auto SameFile = FileRelation::SameFile;
    struct Case
    {
        std::string a;
        FileUse useA;
        std::string b;
        FileUse useB;
        FileRelation relation;
    };
    struct Setting
    {
        const char *name;
        // Functions rather than descriptors, so that a setting's files are opened when its turn
        // comes.
        std::function<int()> in, out; // the descriptors to give the process
        std::vector<Case> cases;
    };
    int inPipe[2], outPipe[2];
    ASSERT_EQ(::pipe(inPipe), 0);
    ASSERT_EQ(::pipe(outPipe), 0);
    // Returns a function that opens the file later. It keeps the pointer `name`, which is valid
    // because the callers pass string literals.
    const auto openFile = [this](const char *name, int flags) {
        return [this, name, flags] { return ::open(file(name).c_str(), flags); };
    };
    // The tables separate three results. Names that stand for the stream itself give SameStream. A
    // regular file behind a redirected stream gives SameFile, however different the names look.
    // Standard input and output stay Different even when one device is behind both, and so does a
    // device named beside the stream that leads to it.
    const std::vector<Setting> settings = {
        {"standard output appends to the map that is read (>>)",
         openFile("in.bmp", O_RDONLY),
         openFile("app.map", O_WRONLY | O_APPEND),
         {
             {"-", W, file("app.map"), R, SameFile},
             {"/dev/stdout", W, "-", W, SameStream},
             {"/proc/self/fd/1", W, "-", W, SameStream},
             {file("out-link"), W, "-", W, SameStream},
             {"-", R, file("in.bmp"), R, SameFile},
             {"-", R, "/dev/stdin", R, SameStream},
             {"-", R, "-", R, SameStream},
             {"-", R, "-", W, Different},
             {file("in.bmp"), R, file("app.map"), W, Different},
         }},
        {"pipes in and out",
         [&] { return inPipe[0]; },
         [&] { return outPipe[1]; },
         {
             {"-", R, "/dev/stdin", R, SameStream},
             {"-", W, "/dev/stdout", W, SameStream},
             {"-", R, "-", W, Different},
             {"-", W, file("app.map"), R, Different},
             {"-", R, file("in.bmp"), R, Different},
             {"/dev/stdin", R, "/dev/stdout", W, Different},
         }},
        {"one device on both sides, as a terminal is",
         [] { return ::open("/dev/null", O_RDONLY); },
         [] { return ::open("/dev/null", O_WRONLY); },
         {
             {"-", R, "-", W, Different},
             {"-", W, "/dev/stdout", W, SameStream},
             {"-", W, "/dev/null", W, Different},
         }},
    };
    for (const Setting &setting : settings) {
        SCOPED_TRACE(setting.name);
        // Results are collected while the streams are exchanged and checked after they are back; a
        // failure printed in between would go into the redirected output.
        std::vector<FileRelation> found;
        {
            const int in = setting.in(), out = setting.out();
            ASSERT_GE(in, 0);
            ASSERT_GE(out, 0);
            StandardStreams streams(in, out);
            for (const Case &c : setting.cases) {
                found.push_back(relationOf(c.a, c.useA, c.b, c.useB));
                // The relation does not depend on the order.
                found.push_back(relationOf(c.b, c.useB, c.a, c.useA));
            }
        }
        // Two results belong to each case: 2 * i in the order of the table and 2 * i + 1 in the
        // reverse. Case 3 has results 6 and 7.
        for (std::size_t i = 0; i < setting.cases.size(); ++i) {
            const Case &c = setting.cases[i];
            EXPECT_EQ(found[2 * i], c.relation) << c.a << " / " << c.b;
            EXPECT_EQ(found[2 * i + 1], c.relation) << c.b << " / " << c.a;
        }
    }
    for (const int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
        ::close(fd);
}

// A name that stands for a standard stream is written and read through that stream, as "-" is:
// an appending redirection keeps what the file held.
TEST_F(FileStream, DevStdoutIsWrittenThroughTheStreamItNames)
{
    put(file("log"), "kept\n");
    // O_APPEND is what the shell's `>>` uses: writes go to the end of the file.
    const int out = ::open(file("log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    {
        // Passing standard input's own descriptor leaves that stream as it is; only the output is
        // exchanged.
        StandardStreams streams(STDIN_FILENO, out);
        // Opening the name afresh and truncating it would lose the first line. Going through the
        // existing descriptor keeps its append mode.
        writeWholeFile("/dev/stdout", "added\n", 6);
    }
    ::close(out);
    EXPECT_EQ(contents(file("log")), "kept\nadded\n");
}

// ---- Several outputs, all or none ----

TEST_F(FileStream, OutputsWrittenTogetherAreAllReplacedOrNone)
{
    const auto pipeHandler = std::signal(SIGPIPE, SIG_IGN);
    // The state of an output before the write; from it the loop derives the old contents, the new
    // ones and the name.
    enum class Kind { New, Existing, HardLinked, ReadOnly, FullDevice, Missing };
    struct Case
    {
        const char *name;
        std::vector<Kind> outputs;
        bool succeeds;
    };
    const Case cases[] = {
        {"two new files", {Kind::New, Kind::New}, true},
        {"two existing files", {Kind::Existing, Kind::Existing}, true},
        {"a file written in place beside a replaced one", {Kind::HardLinked, Kind::Existing}, true},
        {"a read-only file is refused before anything changes",
         {Kind::Existing, Kind::New, Kind::ReadOnly},
         false},
        {"a missing folder is refused before anything changes",
         {Kind::Existing, Kind::Missing},
         false},
        {"a full device puts the replaced file back", {Kind::Existing, Kind::FullDevice}, false},
        {"a full device removes the new file", {Kind::New, Kind::FullDevice}, false},
        {"a full device writes the old bytes back in place",
         {Kind::HardLinked, Kind::Existing, Kind::FullDevice},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the names out0, out1 and so on, so each starts from an empty folder. It
        // is created again because TearDown() expects it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Parallel lists: one index means the same output in all three and in the case's kinds, so
        // the branches that leave the switch early must push to each of them as well. The local
        // `names` hides the function of that name in this loop.
        std::vector<std::string> names, news;
        std::vector<std::optional<std::string>> olds;
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            const std::string name = file("out" + std::to_string(i));
            // Stays empty for an output that did not exist, which after a failure must not exist
            // either.
            std::optional<std::string> old;
            switch (c.outputs[i]) {
            case Kind::New:
                break;
            case Kind::Existing:
                old = "old " + std::to_string(i);
                break;
            case Kind::HardLinked:
                old = "linked " + std::to_string(i);
                break;
            case Kind::ReadOnly:
                old = "read-only";
                break;
            case Kind::FullDevice:
                names.push_back("/dev/full");
                olds.push_back(std::nullopt);
                news.push_back(std::string(1000, 'x'));
                continue;
            case Kind::Missing:
                names.push_back(file("no-such-folder/out"));
                olds.push_back(std::nullopt);
                news.push_back("new");
                continue;
            }
            if (old)
                put(name, *old);
            if (c.outputs[i] == Kind::HardLinked)
                fs::create_hard_link(name, name + ".link");
            if (c.outputs[i] == Kind::ReadOnly)
                fs::permissions(name, fs::perms::owner_read);
            names.push_back(name);
            olds.push_back(old);
            // The length grows with the index: output 1 gets `new 1` and 100 plus signs, 105 bytes
            // in all, so exchanged contents would be noticed.
            news.push_back("new " + std::to_string(i) + std::string(i * 100, '+'));
        }
        if (runningAsRoot() && std::count(c.outputs.begin(), c.outputs.end(), Kind::ReadOnly))
            continue; // root writes read-only files; the writer's own tests cover this as nobody
        std::vector<OutputFile> outputs;
        // The entries point into the strings of `news`, which must stay unchanged until the write
        // has returned.
        for (std::size_t i = 0; i < names.size(); ++i)
            outputs.push_back({names[i], news[i].data(), news[i].size()});
        bool succeeded = true;
        try {
            writeFilesTogether(outputs);
        } catch (const Error &error) {
            succeeded = false;
            // With several outputs, the caller needs to learn from the error which file it
            // concerns.
            EXPECT_FALSE(error.file().empty());
        }
        EXPECT_EQ(succeeded, c.succeeds);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Leaves out the outputs that have no contents to compare: the device, whose name does
            // not begin with the test folder, and the name in the missing folder.
            if (names[i].rfind(dir.string(), 0) != 0 || c.outputs[i] == Kind::Missing)
                continue;
            if (c.succeeds) {
                EXPECT_EQ(contents(names[i]), news[i]) << names[i];
            } else if (olds[i]) {
                EXPECT_EQ(contents(names[i]), *olds[i]) << names[i];
            } else {
                // A failure must take away the files that the write had newly created.
                EXPECT_FALSE(fs::exists(names[i])) << names[i];
            }
            if (c.outputs[i] == Kind::HardLinked) {
                // Both names must still show the same bytes, after a success and after the old
                // ones were put back, so neither step may replace the file under just one name.
                EXPECT_EQ(contents(names[i] + ".link"), contents(names[i]));
            }
        }
        for (const auto &entry : fs::directory_iterator(dir))
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
    std::signal(SIGPIPE, pipeHandler);
}
#endif

#ifdef _WIN32
// ---- Windows ----

class WindowsFileStream : public FileStream
{ };

// Copies the bytes unchanged into a char8_t string, from which a path is read as UTF-8. A plain
// narrow string would go through the ANSI code page on Windows.
fs::path fromUtf8(const std::string &name)
{
    return fs::path(std::u8string(name.begin(), name.end()));
}

TEST_F(WindowsFileStream, AFileHeldWithoutSharingCannotBeCreated)
{
    // Sharing is decided for each open, whoever holds the other handle: this one stands for
    // another program that has the file open.
    const std::string path = file("kbd.map");
    put(path, "held");
    // A share mode of 0 refuses further opens, for reading too, until this handle is closed.
    const HANDLE held = ::CreateFileW(fromUtf8(path).wstring().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(writeThrough(path, "NEW"), "Cannot create file " + path);
    ::CloseHandle(held);
    // Read after the handle is closed, since the reading itself would have been refused before.
    EXPECT_EQ(contents(path), "held");
    EXPECT_EQ(names(dir), std::vector<std::string> {"kbd.map"});
    EXPECT_EQ(writeThrough(path, "NEW"), "ok") << "once it is let go";
}

TEST_F(WindowsFileStream, AttributesOfAnExistingFileAreKept)
{
    const fs::path path = dir / "kbd.map";
    put(path, "old");
    const DWORD wanted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(::SetFileAttributesW(path.wstring().c_str(), wanted));
    // Some file systems accept the call without storing the flag; the test would then have nothing
    // to check.
    if ((attributesOf(path) & FILE_ATTRIBUTE_HIDDEN) == 0)
        GTEST_SKIP() << "this file system keeps no hidden attribute";
    EXPECT_EQ(writeThrough(path.string(), "NEW"), "ok");
    EXPECT_EQ(contents(path), "NEW");
    // The comparison covers the hidden and read-only flags; the archive flag is left out of it.
    EXPECT_EQ(attributesOf(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              DWORD(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(names(dir), std::vector<std::string> {"kbd.map"});
}

TEST_F(WindowsFileStream, ANameWithNonAsciiCharactersRoundTrips)
{
    // UTF-8, as the editor's dialogs and tvk's arguments give it: Latin, Cyrillic, CJK and a
    // character beyond the Basic Multilingual Plane (a surrogate pair in UTF-16).
    const std::string name = "Tastatur \xC3\xA4\xC3\xB6\xC3\xBC \xD0\xB6 \xE6\x97\xA5\xE6\x9C\xAC "
                             "\xF0\x9F\x98\x80.map";
    // Put together by hand: std::filesystem reads a narrow name in the ANSI code page here.
    const std::string path = dir.string() + "\\" + name;
    EXPECT_EQ(writeThrough(path, "NEW"), "ok");
    // The second write takes the path for a file that exists, which the first one did not.
    EXPECT_EQ(writeThrough(path, "NEWER"), "ok") << "replacing it";
    const std::vector<std::uint8_t> back = readWholeFile(path, 100);
    EXPECT_EQ(std::string(back.begin(), back.end()), "NEWER");
    std::vector<std::string> listed;
    // Converts the listed names to UTF-8 here, because names() yields narrow strings in the
    // system's code page, which may lack some of these characters.
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::u8string u8 = entry.path().filename().u8string();
        listed.emplace_back(u8.begin(), u8.end());
    }
    EXPECT_EQ(listed, std::vector<std::string> {name}) << "the name on the disk";
    EXPECT_TRUE(sameFile(path, FileUse::Write, path, FileUse::Read));

    // Bytes that are not UTF-8 name no file.
    const std::string broken = dir.string() + "\\bad\xFF.map";
    // The byte FF occurs nowhere in valid UTF-8. The message still repeats the name exactly as it
    // was given.
    EXPECT_EQ(writeThrough(broken, "x"), "Cannot create file " + broken);
    EXPECT_THROW(FileReader reader(broken), FileOpenError);
}

TEST_F(WindowsFileStream, TheNullDeviceIsWrittenAsItIs)
{
    EXPECT_EQ(writeThrough("NUL", "discarded"), "ok");
    EXPECT_TRUE(names(dir).empty());
}

// The process number keeps test runs at the same time apart: process 42 with `write` gets a name
// ending in `-42-write`. The text is widened character by character, so it has to be ASCII.
std::wstring pipeName(const char *what)
{
    return L"\\\\.\\pipe\\tovrik-filestream-test-" + std::to_wstring(processId()) + L"-"
        + std::wstring(what, what + std::strlen(what));
}

TEST_F(WindowsFileStream, APipeWithAReaderGetsTheBytes)
{
    const std::wstring name = pipeName("write");
    // Inbound means that this server end reads and the client writes. One instance is allowed,
    // with buffers of 65536 bytes, less than the data sent.
    const HANDLE server = ::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const std::string data(200000, 'p');
    std::string received;
    std::thread reader([&] {
        ::ConnectNamedPipe(server, nullptr);
        char buffer[65536];
        // When the writer closes its end, ReadFile fails and the loop ends.
        for (DWORD n = 0; ::ReadFile(server, buffer, sizeof buffer, &n, nullptr) && n > 0;)
            received.append(buffer, n);
    });
    std::string outcome;
    // Shortening each character loses nothing, as the name is plain ASCII.
    const std::string path(name.begin(), name.end());
    // Repeats an attempt that is refused, with 2 ms between tries and 500 at most; the first
    // success ends the loop.
    for (int i = 0; i < 500 && (outcome = writeThrough(path, data)) != "ok"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    reader.join();
    ::CloseHandle(server);
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(received, data);
}

TEST_F(WindowsFileStream, APipeIsReadToItsEndBoundedByTheLimit)
{
    const struct
    {
        std::size_t bytes, limit;
        bool fits;
    } cases[]
        = {{0, 10, true}, {38400, 38400, true}, {38401, 38400, false}, {300000, 400000, true}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, limit " + std::to_string(c.limit));
        // A new name for each round, so a round cannot meet the pipe of the one before.
        const std::wstring name = pipeName(("read" + std::to_string(round++)).c_str());
        const HANDLE server
            = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 65536, 65536, 0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
        std::thread writer([&] {
            ::ConnectNamedPipe(server, nullptr);
            const std::string data(c.bytes, 'q');
            for (std::size_t at = 0; at < data.size();) {
                DWORD n = 0;
                if (!::WriteFile(server, data.data() + at, DWORD(data.size() - at), &n, nullptr))
                    break; // the reader stopped: more than it takes
                // Goes on from the number of bytes actually taken, which may be fewer than
                // offered.
                at += n;
            }
            // Once the reader has it all, the closed end is the end of the input.
            ::FlushFileBuffers(server);
            ::CloseHandle(server);
        });
        const std::string path(name.begin(), name.end());
        // Success and failure both become text, so no exception passes the join below; destroying
        // a thread that is still joinable would end the program.
        std::string outcome;
        try {
            outcome = std::to_string(readWholeFile(path, c.limit).size()) + " bytes";
        } catch (const Error &e) {
            outcome = e.what();
        }
        writer.join();
        // Going over the limit is reported as a read error; no shortened result is returned.
        EXPECT_EQ(outcome, c.fits ? std::to_string(c.bytes) + " bytes" : "Stream read error");
    }
}
#endif

} // namespace
