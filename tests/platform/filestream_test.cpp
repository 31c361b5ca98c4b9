#include "platform/errors.h"
#include "platform/filestream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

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
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    std::string file(const std::string &name) const { return (dir / name).string(); }
    static std::string contents(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::size_t entries() const
    {
        return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
};

TEST_F(FileStream, WriterReplacesTheFileOnlyOnCommit)
{
    const std::string path = file("out.bin");
    std::ofstream(path) << "old contents that are longer";
    {
        FileWriter writer(path);
        writer.write("new", 3);
        EXPECT_EQ(contents(path), "old contents that are longer") << "visible before commit";
        writer.commit();
    }
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(entries(), 1u) << "no temporary left behind";

    {
        FileWriter abandoned(path);
        abandoned.write("half", 4);
    } // destroyed without commit, as when a later step throws
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileStream, NewFilesGetOrdinaryPermissionsAndReplacedFilesKeepTheirs)
{
    const mode_t old = ::umask(022);
    writeWholeFile(file("fresh"), "x", 1);
    struct stat st = {};
    ASSERT_EQ(::stat(file("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    ::chmod(file("fresh").c_str(), 0640);
    writeWholeFile(file("fresh"), "y", 1);
    ASSERT_EQ(::stat(file("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::umask(old);
}

TEST_F(FileStream, WritingThroughALinkReplacesTheLinkedFile)
{
    std::ofstream(file("real")) << "before";
    fs::create_symlink("real", dir / "link");
    writeWholeFile(file("link"), "after", 5);
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(contents(file("real")), "after");
}

TEST_F(FileStream, CreateFailuresNameThePath)
{
    fs::create_directories(dir / "folder");
    for (const std::string &path :
         {file("missing/x.map"), file("folder"), file("folder/"), std::string()}) {
        try {
            FileWriter writer(path);
            ADD_FAILURE() << path;
        } catch (const FileCreateError &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + path);
        }
    }
    if (::geteuid() != 0) { // root may write anywhere
        std::ofstream(file("locked")) << "keep";
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(writeWholeFile(file("locked"), "x", 1), FileCreateError);
        EXPECT_THROW(writeWholeFile(file("other"), "x", 1), FileCreateError);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(contents(file("locked")), "keep");
    }
}

TEST_F(FileStream, AFullDeviceIsAWriteError)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    FileWriter writer("/dev/full");
    try {
        writer.write("x", 1);
        writer.commit();
        FAIL();
    } catch (const WriteError &e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
}

TEST_F(FileStream, AShortWriteKeepsTheEarlierFileAndLeavesNoTemporary)
{
    // A file-size limit makes the disk "full" after 1000 bytes for this process.
    const std::string path = file("kbd.map");
    std::ofstream(path) << "earlier";
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(38400, 'k');
    EXPECT_THROW(writeWholeFile(path, big.data(), big.size()), WriteError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(contents(path), "earlier");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileStream, ANamedPipeWithoutAWriterReadsAsEmptyInsteadOfHanging)
{
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    FileReader reader(file("pipe"));
    char buffer[4];
    EXPECT_EQ(reader.read(buffer, sizeof buffer), 0u);
}

TEST_F(FileStream, ANamedPipeWithoutAReaderCannotBeCreatedInsteadOfHanging)
{
    ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
    EXPECT_THROW(FileWriter writer(file("pipe")), FileCreateError);
}

TEST_F(FileStream, ReaderReadsWhatThereIsAndFailsOnShortExactReads)
{
    std::ofstream(file("data")) << "abcdef";
    FileReader reader(file("data"));
    EXPECT_EQ(reader.size(), 6u);
    char buffer[10] {};
    EXPECT_EQ(reader.read(buffer, 4), 4u);
    EXPECT_EQ(reader.read(buffer, 10), 2u);
    reader.seek(0);
    EXPECT_THROW(reader.readExact(buffer, 7), ReadError);

    for (const std::string &path : {file("absent"), dir.string()}) {
        try {
            FileReader r(path);
            ADD_FAILURE() << path;
        } catch (const FileOpenError &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}

} // namespace
