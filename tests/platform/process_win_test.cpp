// What a Windows program asks of its process beyond the shared part.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ProgramFolder, IsTheFolderThisProgramRunsFrom)
{
    const std::string folder = platform::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\') << folder;
    // UTF-8, as every name the platform gives out.
    const std::filesystem::path path(std::u8string(folder.begin(), folder.end()));
    EXPECT_TRUE(path.is_absolute()) << folder;
    EXPECT_TRUE(std::filesystem::is_regular_file(path / "platform_tests.exe")) << folder;
}
