// The file writer's contract case by case, interruptions of a writing process, the readers on
// pipes, and which names lead to the same file.
#include "platform/errors.h"
#include "platform/filestream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// The user whose files are written in the tests that need a user other than root: root may
// write anywhere, so those cases run in a child process as nobody.
constexpr uid_t Nobody = 65534;
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

std::string contents(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void put(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct stat statOf(const fs::path &path)
{
    struct stat st = {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// What a write through the writer gives: "ok", or the message of its failure.
std::string writeThrough(const std::string &path, const std::string &data)
{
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
    if (user == ::geteuid())
        return work();
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string result = "cannot become the user";
        if (::setgid(user) == 0 && ::setuid(user) == 0)
            result = work();
        (void)!::write(channel[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

// The names in a folder, hidden ones (temporaries) included.
std::vector<std::string> names(const fs::path &folder)
{
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

class FileStream : public testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("filestream-test-" + std::to_string(::getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        for (const auto &entry : fs::recursive_directory_iterator(dir))
            if (fs::is_directory(entry.symlink_status()))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    std::string file(const std::string &name) const { return (dir / name).string(); }

    fs::path dir;
};

// ---- The writer, case by case ----

struct WriterCase
{
    const char *name;
    // Makes the files; returns the name to write, relative to the test folder.
    std::function<std::string(const fs::path &dir)> setup;
    bool asUser; // written by a user other than root (nobody) where the tests run as root
    const char *outcome; // "ok" or the message
    // Checks what the folder holds afterwards.
    std::function<void(const fs::path &dir)> check;
};

void PrintTo(const WriterCase &c, std::ostream *os)
{
    *os << c.name;
}

// Files that belong to the writing user: nobody's when the tests run as root.
void ownByUser(const fs::path &path)
{
    if (runningAsRoot()) {
        EXPECT_EQ(::lchown(path.c_str(), Nobody, Nobody), 0);
    }
}

// A folder that takes no new files from the writing user.
void refuseNewFiles(const fs::path &folder)
{
    if (runningAsRoot())
        fs::permissions(folder, fs::perms(0755)); // root's, so nobody may not write there
    else
        fs::permissions(folder, fs::perms(0555));
}

const WriterCase writerCases[] = {
    {"new_file", [](const fs::path &) { return "kbd.map"; }, false, "ok",
     [](const fs::path &d) {
         EXPECT_EQ(contents(d / "kbd.map"), "NEW");
         EXPECT_EQ(statOf(d / "kbd.map").st_mode & 07777, 0644u) << "0666 less the umask 022";
     }},
    {"existing_file_keeps_mode_and_owner",
     [](const fs::path &d) {
         put(d / "kbd.map", "older and longer");
         fs::permissions(d / "kbd.map", fs::perms(0640));
         if (runningAsRoot()) { // a file of another user, saved over by root
             EXPECT_EQ(::chown((d / "kbd.map").c_str(), Nobody, Nobody), 0);
         }
         return "kbd.map";
     },
     false, "ok",
     [](const fs::path &d) {
         EXPECT_EQ(contents(d / "kbd.map"), "NEW");
         const struct stat st = statOf(d / "kbd.map");
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         EXPECT_EQ(st.st_uid, runningAsRoot() ? Nobody : ::geteuid());
         EXPECT_EQ(st.st_gid, runningAsRoot() ? Nobody : ::getegid());
     }},
    {"hard_link_both_names_see_the_new_bytes",
     [](const fs::path &d) {
         put(d / "kbd.map", "old");
         fs::create_hard_link(d / "kbd.map", d / "other.map");
         return "kbd.map";
     },
     false, "ok",
     [](const fs::path &d) {
         EXPECT_EQ(contents(d / "kbd.map"), "NEW");
         EXPECT_EQ(contents(d / "other.map"), "NEW");
         EXPECT_EQ(statOf(d / "kbd.map").st_nlink, 2u);
     }},
    {"read_only_folder_writable_file_replaced_in_place",
     [](const fs::path &d) {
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
     [](const fs::path &d) {
         // Another user's file that everybody may write, in a folder everybody may write.
         if (!runningAsRoot())
             return std::string("skip");
         fs::create_directories(d / "shared");
         fs::permissions(d / "shared", fs::perms(0777));
         put(d / "shared/kbd.map", "old");
         fs::permissions(d / "shared/kbd.map", fs::perms(0666));
         return std::string("shared/kbd.map");
     },
     true, "ok",
     [](const fs::path &d) {
         if (!runningAsRoot())
             return;
         EXPECT_EQ(contents(d / "shared/kbd.map"), "NEW");
         EXPECT_EQ(statOf(d / "shared/kbd.map").st_uid, 0u) << "still root's";
         EXPECT_EQ(names(d / "shared"), std::vector<std::string> {"kbd.map"});
     }},
    {"read_only_file",
     [](const fs::path &d) {
         put(d / "kbd.map", "keep");
         ownByUser(d / "kbd.map");
         fs::permissions(d / "kbd.map", fs::perms(0444));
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
     [](const fs::path &d) {
         EXPECT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
         return "pipe";
     },
     false, "Cannot create file %s", [](const fs::path &) {}},
    {"link_into_another_folder",
     [](const fs::path &d) {
         fs::create_directories(d / "elsewhere");
         put(d / "elsewhere/real.map", "old");
         fs::create_symlink("elsewhere/real.map", d / "link.map");
         return "link.map";
     },
     false, "ok",
     [](const fs::path &d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.map"));
         EXPECT_EQ(contents(d / "elsewhere/real.map"), "NEW");
         EXPECT_EQ(names(d / "elsewhere"), std::vector<std::string> {"real.map"});
     }},
    {"dangling_link_creates_its_target",
     [](const fs::path &d) {
         fs::create_directories(d / "elsewhere");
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
         fs::create_symlink("b.map", d / "a.map");
         fs::create_symlink("a.map", d / "b.map");
         return "a.map";
     },
     false, "Cannot create file %s",
     [](const fs::path &d) {
         EXPECT_TRUE(fs::is_symlink(d / "a.map"));
         EXPECT_TRUE(fs::is_symlink(d / "b.map"));
     }},
    {"name_of_255_bytes",
     [](const fs::path &d) {
         put(d / std::string(255, 'n'), "old");
         return std::string(255, 'n');
     },
     false, "ok", [](const fs::path &d) { EXPECT_EQ(contents(d / std::string(255, 'n')), "NEW"); }},
    {"new_name_of_255_bytes", [](const fs::path &) { return std::string(255, 'm'); }, false, "ok",
     [](const fs::path &d) { EXPECT_EQ(contents(d / std::string(255, 'm')), "NEW"); }},
};

class Writer : public FileStream, public testing::WithParamInterface<WriterCase>
{ };

TEST_P(Writer, KeepsItsContract)
{
    const WriterCase &c = GetParam();
    const mode_t umaskBefore = ::umask(022);
    const std::string name = c.setup(dir);
    if (name == "skip") {
        ::umask(umaskBefore);
        GTEST_SKIP() << "needs root to make another user's file";
    }
    const std::string path = file(name);
    const uid_t user = c.asUser && runningAsRoot() ? Nobody : ::geteuid();
    const std::string outcome = runAs(user, [&] { return writeThrough(path, "NEW"); });
    ::umask(umaskBefore);
    std::string expected = c.outcome;
    if (const auto at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, path);
    EXPECT_EQ(outcome, expected);
    c.check(dir);
    // No temporary stays in the test folder, whatever happened.
    for (const std::string &entry : names(dir))
        EXPECT_NE(entry.front(), '.') << entry;
}

INSTANTIATE_TEST_SUITE_P(Cases, Writer, testing::ValuesIn(writerCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileStream, NothingReachesTheTargetBeforeTheCommit)
{
    const std::string path = file("out.bin");
    put(path, "old contents that are longer");
    {
        FileWriter writer(path);
        writer.write("new", 3);
        EXPECT_EQ(contents(path), "old contents that are longer") << "visible before commit";
        writer.commit();
    }
    EXPECT_EQ(contents(path), "new");
    {
        FileWriter abandoned(path);
        abandoned.write("half", 4);
    } // destroyed without commit, as when a later step throws
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(names(dir), std::vector<std::string> {"out.bin"});
}

TEST_F(FileStream, AFullDeviceIsAWriteError)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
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
    // In a child, so that the limit stays there. The writer itself keeps SIGXFSZ from ending
    // the process.
    const std::string path = file("kbd.map");
    put(path, "earlier");
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit small {1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const std::string big(38400, 'k');
        ::_exit(writeThrough(path, big) == "Stream write error" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(names(dir), std::vector<std::string> {"kbd.map"});
}

TEST_F(FileStream, ANamedPipeWithAReaderGetsTheBytes)
{
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    const std::string data(200000, 'p');
    std::string received;
    std::thread reader([&] { received = contents(file("pipe")); });
    // The reader's open may come a moment later; a pipe that nobody reads yet is refused.
    std::string outcome;
    for (int i = 0; i < 500 && (outcome = writeThrough(file("pipe"), data)) != "ok"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    reader.join();
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(received, data);
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

// ---- Interruptions ----

TEST_F(FileStream, AnInterruptedWriteLeavesTheOldOrTheNewFileAndNoTemporary)
{
    const std::string path = file("out.tvk");
    const std::string before(1 << 20, 'o');
    const std::string after(1 << 20, 'n');
    put(path, before);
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
    put(path, before);

    std::mt19937 random(20261222);
    int interrupted = 0;
    for (int round = 0; round < 100; ++round) {
        const int signal = round % 2 ? SIGINT : SIGTERM;
        const pid_t child = writeInChild();
        std::this_thread::sleep_for(
            std::chrono::duration_cast<std::chrono::microseconds>(whole * 1.2)
            * std::uniform_real_distribution<double>(0, 1)(random));
        ::kill(child, signal);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal) << "round " << round;
            ++interrupted;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
        }
        const std::string now = contents(path);
        ASSERT_TRUE(now == before || now == after) << "round " << round << ": " << now.size();
        ASSERT_EQ(names(dir), std::vector<std::string> {"out.tvk"}) << "round " << round;
        put(path, before);
    }
    EXPECT_GT(interrupted, 10) << "the signals came too late to test anything";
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
        EXPECT_EQ(reader.read(buffer, 4), 4u);
        EXPECT_EQ(reader.read(buffer, 10), 2u);
    }
    FileReader again(file("data"));
    char buffer[10] {};
    EXPECT_THROW(again.readExact(buffer, 7), ReadError);

    for (const std::string &path : {file("absent"), dir.string()}) {
        try {
            FileReader r(path);
            ADD_FAILURE() << path;
        } catch (const FileOpenError &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}

TEST_F(FileStream, ANamedPipeWithoutAWriterReadsAsEmptyInsteadOfHanging)
{
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    FileReader reader(file("pipe"));
    EXPECT_FALSE(reader.regular());
    char buffer[4];
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 0u);
}

TEST_F(FileStream, APipeIsReadToItsEndBoundedByTheLimit)
{
    const auto pipeHandler = std::signal(SIGPIPE, SIG_IGN); // the refused writer gets EPIPE
    const struct
    {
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
                const ssize_t n = ::write(ends[1], data.data() + at, data.size() - at);
                if (n <= 0)
                    break;
                at += std::size_t(n);
            }
            ::close(ends[1]);
        });
        const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
        if (c.fits) {
            EXPECT_EQ(readWholeFile(path, c.limit).size(), c.bytes);
        } else {
            EXPECT_THROW(readWholeFile(path, c.limit), ReadError);
        }
        ::close(ends[0]);
        writer.join();
    }
    std::signal(SIGPIPE, pipeHandler);
}

// ---- Identity ----

TEST_F(FileStream, SameFileLooksThroughNamesToTheFile)
{
    put(file("a.map"), "a");
    put(file("b.map"), "b");
    fs::create_hard_link(dir / "a.map", dir / "hard.map");
    fs::create_symlink("a.map", dir / "soft.map");
    fs::create_directories(dir / "sub");
    fs::create_symlink("new.map", dir / "dangling.map");
    const std::string here = fs::current_path().string();
    const struct
    {
        std::string a, b;
        bool same;
    } cases[] = {
        {file("a.map"), file("a.map"), true},
        {file("a.map"), (dir / "sub/../a.map").string(), true},
        {file("a.map"), (dir / "./a.map").string(), true},
        {file("a.map"), file("hard.map"), true},
        {file("a.map"), file("soft.map"), true},
        {file("a.map"), file("b.map"), false},
        {file("new.map"), (dir / "sub/../new.map").string(), true},
        {file("new.map"), file("dangling.map"), true},
        {file("new.map"), file("newer.map"), false},
        {file("new.map"), file("sub/new.map"), false},
        {file("a.map"), "-", false},
        {"-", "-", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(sameFile(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

} // namespace
