// tvk with file names beyond ASCII: the UTF-8 names on its command line reach the files with the
// same names, on Windows too, where a program's arguments come in UTF-16.
#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "tests/support/reasons.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A UTF-8 name as a path; std::filesystem would read a plain narrow string in the ANSI code page
// on Windows.
fs::path fromUtf8(const std::string &name)
{
    return fs::path(std::u8string(name.begin(), name.end()));
}

TEST(TvkNames, NonAsciiNamesOnTheCommandLineNameTheFiles)
{
    const fs::path dir = testsupport::makeTemporaryFolder("tvk-names");
    // Latin, Cyrillic, CJK, and a character beyond the Basic Multilingual Plane.
    const std::string folder = dir.string() + "/";
    const std::string picture = folder + "Bild \xC3\xA4\xC3\xB6\xC3\xBC.bmp";
    const std::string map = folder + "\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB8\xD1\x88\xD0\xB8.map";
    const std::string toolbar = folder + "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.tvk";
    image::TBitmap(320, 4, 24).SaveToFile(picture);
    keymap::KeyMapCells cells {};
    cells[3] = 0x1E;
    keymap::saveMapFile(cells, map);

    const auto tvk = testsupport::builtProgram("tvk");
    const testsupport::ProgramResult built
        = testsupport::runProgram(tvk, {"build", picture, "-m", map, "-o", toolbar}, dir);
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_TRUE(fs::exists(fromUtf8(toolbar)));
    EXPECT_EQ(fs::file_size(fromUtf8(toolbar)), 4u + 4 * 320 * 3);

    // Messages name the file as it was given.
    const std::string missing = folder + "fehlt \xC3\x9F.tvk";
    const testsupport::ProgramResult failed = testsupport::runProgram(tvk, {"info", missing}, dir);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err,
              "tvk: " + missing + ": cannot open: " + testsupport::noSuchFileReason() + "\n");
    fs::remove_all(dir);
}

} // namespace
