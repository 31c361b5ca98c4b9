#pragma once

// The folders the tests work in: a new one for every test and every run, so that neither two
// tests nor two runs of one test (a second CTest beside this one, on this build folder or
// another) ever write into the same folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testsupport {

// A new empty folder under the system's temporary folder, named `prefix` and a random part;
// creating it is what claims the name, so two processes never get the same folder.
inline std::filesystem::path makeTemporaryFolder(const std::string &prefix)
{
    namespace fs = std::filesystem;
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        const fs::path candidate
            = fs::temp_directory_path() / (prefix + "-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(candidate))
            return candidate;
    }
}

// The running test's name as a file name: "Suite.Name", with the slashes of a parameterized
// test's name as dashes.
inline std::string currentTestName()
{
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name
        = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("none");
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// A folder of the running test's own, readable by its user only, removed with all it holds when
// this goes.
class ScratchFolder
{
public:
    ScratchFolder()
        // The test's name is there for people who look; a short part of it will do.
        : m_path(makeTemporaryFolder("tovrik-" + currentTestName().substr(0, 60)))
    {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ignored);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(const std::string &name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace testsupport
