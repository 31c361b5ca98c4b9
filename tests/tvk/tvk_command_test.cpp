// tvk as a user runs it: a separate process, its files, its output and its exit status.
#include "image/bitmap.h"
#include "keymap/keymap.h"
#include "keymap/keytable.h"
#include "keymap/toolbarfile.h"
#include "keymap/toolbarreader.h"
#include "tests/support/reasons.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <zlib.h>

using namespace keymap;
namespace fs = std::filesystem;

namespace {

using Result = testsupport::ProgramResult;

const auto readFile = testsupport::readWhole;
const auto writeFile = testsupport::writeWhole;

// Cells are stored without a bounds check, so the caller keeps the rectangle inside the map.
// Columns run from left to left + width - 1, and rows likewise. A later call overwrites an earlier
// one where they overlap; the tests use this to punch holes and to split zones.
void paint(KeyMapCells &cells, int left, int top, int width, int height, std::uint8_t value)
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            cells[std::size_t(cellIndex(x, y))] = value;
}

// A map file is the cell array as it lies in memory, one byte a cell with no header: 320 x 120 =
// 38400 bytes.
std::string mapBytes(const KeyMapCells &cells)
{
    return std::string(reinterpret_cast<const char *>(cells.data()), cells.size());
}

// Puts a toolbar file together by hand, so that the tests using it do not depend on
// writeToolbarFile. It has a 4-byte height, two bytes a pixel, then one byte a cell: 4 + 960 bytes
// a row, so 4 rows take 3844 bytes. The row count must not exceed the 120 rows that the arrays
// hold.
std::string toolbarBytes(int rows, const ToolbarPixelBuffer &pixels, const KeyMapCells &cells)
{
    std::string bytes(4, '\0');
    // The lowest byte of the height comes first and the other three stay zero, which is enough for
    // heights up to 120.
    bytes[0] = char(rows);
    for (int i = 0; i < rows * MapWidth; ++i) {
        // Low byte first, whatever the byte order of the machine running the test: 0x1234 is
        // written as 34 12.
        bytes += char(pixels[std::size_t(i)] & 0xFF);
        bytes += char(pixels[std::size_t(i)] >> 8);
    }
    // Cells lie row after row, so cutting the full map after rows * 320 bytes leaves exactly the
    // rows that the toolbar has.
    return bytes + mapBytes(cells).substr(0, std::size_t(rows) * MapWidth);
}

// Each test gets a folder of its own and starts tvk as a new process for each run, so only files
// carry anything from one run to the next.
class Tvk : public testing::Test
{
protected:
    void SetUp() override { dir = testsupport::makeTemporaryFolder("tvk-test"); }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string &name) const { return (dir / name).string(); }

    Result run(const std::vector<std::string> &args) const
    {
        return testsupport::runProgram(testsupport::builtProgram("tvk"), args, dir);
    }

    // A picture whose colours change from pixel to pixel, in every channel.
    std::string writePicture(const std::string &name, int width, int height, int bpp) const
    {
        // Only an 8-bit picture gets a colour table; for other depths it is passed on empty.
        std::vector<std::uint32_t> table;
        if (bpp == 8) {
            // The mask matters for the last entry alone: 255 * 0x010203 is 0x10100FD, which needs
            // more than 24 bits and becomes 0x0100FD.
            for (std::uint32_t i = 0; i < 256; ++i)
                table.push_back(i * 0x010203u & 0xFFFFFF);
        }
        image::TBitmap picture(width, height, bpp, table);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // With 8 bits the value stays within the table's 256 entries: x = 300, y = 1 gives
                // 303, which wraps to 47. With 24 bits a step in x changes the two low bytes and a
                // step in y all three; from about row 85 the sum outgrows 24 bits, hence the mask
                // below.
                const std::uint32_t value = bpp == 8 ? std::uint32_t(x + 3 * y) & 0xFF
                                                     : std::uint32_t(x * 0x0105 + y * 0x030207);
                picture.SetPixel(x, y, value & 0xFFFFFF);
            }
        }
        picture.SaveToFile(file(name));
        return file(name);
    }

    fs::path dir;
};

TEST_F(Tvk, KeysListsTheTableAsStored)
{
    const Result result = run({"keys"});
    EXPECT_EQ(result.status, 0);
    std::istringstream lines(result.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line, std::to_string(count) + "\t" + keyEntryText(count));
        ++count;
    }
    // The entries are thus numbered 0 to 112, which is why the tests below can use 117 as a code
    // that has no entry.
    EXPECT_EQ(count, 113);
}

TEST_F(Tvk, BuildWritesWhatTheEditorWrites)
{
    KeyMapCells painted {};
    paint(painted, 0, 0, 320, 120, 0x31);
    // 0xF0 is the lock bit 0x80 plus code 112, the last one in the table. It lies over part of the
    // first zone, so the built file has to carry locked and unlocked cells side by side.
    paint(painted, 5, 1, 30, 10, 0xF0);
    writeFile(file("full.map"), mapBytes(painted));

    const struct
    {
        int width, height, bpp;
        const char *map; // "" for none
        bool widthWarning, heightWarning;
    } cases[] = {
        {320, 3, 24, "full.map", false, false},
        {320, 1, 24, "", false, false},
        {300, 2, 8, "", true, false}, // columns 300 to 319 become white
        {400, 4, 24, "full.map", true, false}, // columns from 320 on are left out
        {320, 125, 24, "full.map", false, true}, // written as its first 120 rows
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.map);
        const std::string picturePath = writePicture("p.bmp", c.width, c.height, c.bpp);
        std::vector<std::string> args = {"build", picturePath, "-o", file("out.tvk")};
        // Stays all zero, that is None everywhere, when the case names no map; the expected file
        // then shows what a build without -m must write.
        KeyMapCells map {};
        if (*c.map) {
            args.insert(args.end(), {"-m", file(c.map)});
            keymap::loadMapFile(map, file(c.map));
        }
        const Result result = run(args);
        // A failed build has to end the test here: out.tvk would still be the one from the case
        // before, and comparing it would only mislead.
        ASSERT_EQ(result.status, 0) << result.err;
        // Comparing "was it found" with the flag checks both ways: the warning must appear where
        // it is due and must be absent elsewhere.
        EXPECT_EQ(result.err.find("tvk: " + picturePath + ": Bitmap Width <> 320!\n")
                      != std::string::npos,
                  c.widthWarning);
        EXPECT_EQ(result.err.find("tvk: " + picturePath + ": Bitmap Height > 120!\n")
                      != std::string::npos,
                  c.heightWarning);

        // The expected file is made from the saved picture, read back from disk as tvk reads it,
        // and goes through the library's own conversion and writer. The test therefore shows that
        // the command agrees with the library; it does not pin down the file format by itself.
        image::TBitmap picture;
        picture.LoadFromFile(picturePath);
        ToolbarPixelBuffer pixels {};
        const int rows = toolbarRows(picture.Height());
        convertToolbarPixels(pixels, rows, [&](int x, int y) { return picture.Pixel(x, y); });
        writeToolbarFile(file("expected.tvk"), rows, pixels, map);
        EXPECT_EQ(readFile(file("out.tvk")), readFile(file("expected.tvk")));
    }
}

TEST_F(Tvk, ExtractThenBuildGivesTheSameFileBack)
{
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1);
    // The smallest height, one in between, and the largest that a toolbar may have.
    for (const int rows : {1, 7, 120}) {
        SCOPED_TRACE(rows);
        ToolbarPixelBuffer pixels {};
        KeyMapCells cells {};
        for (int i = 0; i < rows * MapWidth; ++i) {
            // Any 16-bit value may turn up, so the 24-bit picture in the middle has to keep every
            // pixel exact through widening and narrowing again.
            pixels[std::size_t(i)] = std::uint16_t(random());
            cells[std::size_t(i)] = std::uint8_t(random());
        }
        const std::string original = toolbarBytes(rows, pixels, cells);
        writeFile(file("in.tvk"), original);

        Result result = run({"extract", file("in.tvk"), "-p", file("x.bmp"), "-m", file("x.map")});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(readFile(file("x.map")), mapBytes(cells)); // rows from H on are None
        image::TBitmap picture;
        picture.LoadFromFile(file("x.bmp"));
        EXPECT_EQ(picture.Width(), 320);
        EXPECT_EQ(picture.Height(), rows);
        EXPECT_EQ(picture.BitsPerPixel(), 24);

        result = run({"build", file("x.bmp"), "-m", file("x.map"), "-o", file("back.tvk")});
        ASSERT_EQ(result.status, 0) << result.err;
        // The extracted picture is 320 wide and at most 120 tall, so neither size warning may
        // appear.
        EXPECT_EQ(result.err, "");
        // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents,
        // 115204 bytes each at 120 rows.
        EXPECT_TRUE(readFile(file("back.tvk")) == original);
    }
}

TEST_F(Tvk, ExtractRefusesFilesOfTheWrongSizeAndWritesNothing)
{
    const struct
    {
        // A file of H rows must have 4 + 960 * H bytes. The first case claims 2 rows and so needs
        // 1924 bytes but has 964; the second has one byte too many for 1 row. The third has just
        // the size that 121 rows take, so only the height limit can refuse it. The headers are
        // built with an explicit length because a plain literal would end at its first zero byte.
        std::string bytes;
        const char *says;
    } cases[] = {
        {std::string("\x02\0\0\0", 4) + std::string(960, '\0'), "1924 bytes"},
        {std::string("\x01\0\0\0", 4) + std::string(961, '\0'), "965 bytes, but"},
        {std::string("\x79\0\0\0", 4) + std::string(960 * 121, '\0'), "height field 121"},
        {std::string("\0\0\0\0", 4), "height field 0"},
        {std::string(38400, '\0'), "height field 0"}, // a map file is no toolbar
        {"", "too short"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        writeFile(file("bad.tvk"), c.bytes);
        const Result result
            = run({"extract", file("bad.tvk"), "-p", file("x.bmp"), "-m", file("x.map")});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind("tvk: " + file("bad.tvk") + ": ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // Both outputs were asked for, and neither may exist: the input has to be checked before
        // the first one is put in place.
        EXPECT_FALSE(fs::exists(file("x.bmp")));
        EXPECT_FALSE(fs::exists(file("x.map")));
    }
}

TEST_F(Tvk, AFailingCommandLeavesTheOutputAsItWas)
{
    const std::string picture = writePicture("p.bmp", 320, 2, 24);
    writeFile(file("broken.bmp"), "BM not really a bitmap");
    writeFile(file("out.tvk"), "old");
    // A valid toolbar of one row, so that the cases reading it can fail only because of their
    // output path.
    writeFile(file("t.tvk"), std::string("\x01\0\0\0", 4) + std::string(960, '\0'));
    const std::string missing = file("missing");
    const std::string noFolder = file("no/such/folder/x");
    const std::string cannotOpen = missing + ": cannot open: " + testsupport::noSuchFileReason();
    const std::string cannotCreate
        = noFolder + ": cannot create: " + testsupport::noSuchFolderReason();

    const struct
    {
        std::vector<std::string> args;
        std::string message;
        std::string untouched; // a file that must keep "old", or that must not appear
    } cases[] = {
        {{"build", missing, "-o", file("out.tvk")}, cannotOpen, "out.tvk"},
        {{"build", file("broken.bmp"), "-o", file("out.tvk")},
         file("broken.bmp") + ": Bitmap image is not valid",
         "out.tvk"},
        {{"build", picture, "-m", missing, "-o", file("out.tvk")}, cannotOpen, "out.tvk"},
        {{"build", picture, "-o", noFolder}, cannotCreate, ""},
        {{"preview", missing, "-o", file("out.tvk")}, cannotOpen, "out.tvk"},
        {{"preview", file("t.tvk"), "-o", noFolder}, cannotCreate, ""},
        // The picture could be written, the map not: neither is.
        {{"extract", file("t.tvk"), "-p", file("new.bmp"), "-m", noFolder},
         cannotCreate,
         "new.bmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 1);
        // The whole of standard error is compared, so a second message or a usage text after a
        // failure of this kind would be noticed.
        EXPECT_EQ(result.err, "tvk: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(readFile(file("out.tvk")), "old");
        EXPECT_FALSE(fs::exists(file("new.bmp")));
        // The four are p.bmp, broken.bmp, out.tvk and t.tvk, all written before the loop. A file
        // added to the setup changes this number.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4)
            << "a temporary file was left behind";
    }
}

TEST_F(Tvk, AWrongCommandLineIsAUsageError)
{
    // The files named here are not created by the test. Status 2 instead of 1 thus also shows that
    // the command line is judged before any file is opened.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"keys", "extra"},
        {"build", "p.bmp"}, // no -o
        {"build", "p.bmp", "-o"}, // -o without its value
        {"build", "p.bmp", "-o", "a", "-o", "b"}, // twice
        {"build", "-x", "p.bmp", "-o", "a"},
        {"extract", "t.tvk"}, // nothing to extract
        {"extract", "t.tvk", "-p", "same", "-m", "same"},
        {"preview", "t.tvk", "-o", "a.png", "--scale", "0"},
        {"preview", "t.tvk", "-o", "a.png", "--scale", "3x"},
        {"check"},
        {"diff", "a"},
    };
    for (const auto &args : cases) {
        const Result result = run(args);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(args);
        EXPECT_NE(result.err.find("usage: tvk"), std::string::npos) << result.err;
    }
    for (const char *command :
         {"keys", "build", "extract", "info", "zones", "preview", "check", "diff"}) {
        const Result help = run({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind(std::string("usage: tvk ") + command, 0), 0u) << help.out;
    }
    EXPECT_NE(run({"--help"}).out.find("preview"), std::string::npos);
}

// A small map with one of each finding; the cells stand apart so that each finding is its own.
KeyMapCells mapWithFindings()
{
    // A cell's low seven bits are the key code and its top bit is the lock: 0x31 is code 49, 0xB1
    // the same code locked, and 0xE4 is 0x80 + 100. The order of the calls counts, since the hole
    // must be painted after the zone around it. CheckReports... and DiffGroups... spell out these
    // positions and cell counts, so a change here means changing their expected texts.
    KeyMapCells cells {};
    paint(cells, 0, 0, 20, 20, 0x31); // KBD_esc, a good zone
    paint(cells, 5, 5, 1, 1, 0x00); // ... with a hole in it
    paint(cells, 100, 0, 2, 2, 0x31); // ... and a second, small patch of it
    paint(cells, 200, 10, 1, 1, 0x05); // a stray cell of KBD_5
    paint(cells, 40, 40, 10, 10, 0xE4); // the placeholder, locked
    paint(cells, 300, 100, 3, 3, 0x75); // code 117, no entry
    return cells;
}

TEST_F(Tvk, CheckReportsLikelyMistakesWithTheirPositions)
{
    writeFile(file("f.map"), mapBytes(mapWithFindings()));
    KeyMapCells clean {};
    paint(clean, 10, 10, 20, 20, 0x31);
    writeFile(file("clean.map"), mapBytes(clean));

    Result result = run({"check", file("clean.map")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");

    result = run({"check", file("f.map")});
    EXPECT_EQ(result.status, 1);
    const std::string f = file("f.map");
    // Findings come sorted by row and then by column, although each position is printed column
    // first: 100:0 stands before 5:5, and 200:10 before 40:40. The hole does not change the size
    // given for the first patch, which is that of the box around it. The one error at the end is
    // what makes the status 1.
    EXPECT_EQ(result.out,
              f
                  + ":0:0: warning: KBD_esc (code 49) is split into 2 separate patches: 0,0 20x20; "
                    "100,0 2x2\n"
                  + f + ":100:0: warning: KBD_esc (code 49): a patch of only 4 cells in 100,0 2x2\n"
                  + f + ":5:5: warning: a stray single None cell amid KBD_esc (code 49)\n" + f
                  + ":200:10: warning: KBD_5 (code 5): a stray single cell\n" + f
                  + ":40:40: warning: KBD_LAST (code 100) is the placeholder and binds no key: "
                    "100 cells in 40,40 10x10\n"
                  + f
                  + ":300:100: error: code 117 has no entry in the key table: 9 cells in "
                    "300,100 3x3\n");

    // Warnings alone do not fail; an unreadable file is trouble (2), without hiding the others.
    KeyMapCells warned {};
    paint(warned, 5, 5, 1, 1, 0x05);
    writeFile(file("w.map"), mapBytes(warned));
    result = run({"check", file("w.map"), file("missing.map")});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find("stray single cell"), std::string::npos);
    EXPECT_EQ(result.err,
              "tvk: " + file("missing.map") + ": cannot open: " + testsupport::noSuchFileReason()
                  + "\n");
    // The same file by itself gives 0, so the 2 above came from the missing file and not from the
    // warning.
    EXPECT_EQ(run({"check", file("w.map")}).status, 0);
}

TEST_F(Tvk, DiffGroupsChangedCellsByOldAndNewKey)
{
    KeyMapCells before = mapWithFindings(), after = before;
    paint(after, 300, 100, 3, 3, 0x00); // the bad code erased
    // The code stays 49 and only the lock bit changes, which diff must still report, as a group of
    // its own.
    paint(after, 0, 0, 4, 2, 0xB1); // part of KBD_esc locked
    writeFile(file("a.map"), mapBytes(before));
    writeFile(file("b.map"), mapBytes(after));

    Result result = run({"diff", file("a.map"), file("b.map")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "KBD_esc (49) -> KBD_esc (49) locked: 8 cells in 0,0 4x2\n"
              "code 117 -> None: 9 cells in 300,100 3x3\n");
    result = run({"diff", file("a.map"), file("a.map")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");

    // Two toolbars also compare their heights and pixels; rows one lacks count as None.
    ToolbarPixelBuffer pixels {};
    writeFile(file("a.tvk"), toolbarBytes(2, pixels, before));
    // Index 5 is column 5 of row 0, reported below as 5,0 1x1.
    pixels[5] = 0x1234;
    writeFile(file("b.tvk"), toolbarBytes(3, pixels, before));
    result = run({"diff", file("a.tvk"), file("b.tvk")});
    EXPECT_EQ(result.status, 1);
    // Row 2 exists only in the second file. Of the painted zones only the first reaches it, with
    // 20 cells, as the small patch at 100,0 ends with row 1.
    EXPECT_EQ(result.out,
              "height: 2 -> 3\npixels: 1 differ in 5,0 1x1\n"
              "None -> KBD_esc (49): 20 cells in 0,2 20x1\n");
}

TEST_F(Tvk, ZonesAndInfoDescribeTheKeys)
{
    KeyMapCells cells {};
    paint(cells, 10, 0, 5, 2, 0x31);
    // Takes columns 12 to 16 of row 1, leaving the first key 5 cells in row 0 and 2 in row 1. That
    // shape is no rectangle, so zones must list it as two.
    paint(cells, 12, 1, 5, 1, 0xE4);
    paint(cells, 0, 3, 1, 1, 0x75);
    ToolbarPixelBuffer pixels {};
    writeFile(file("z.tvk"), toolbarBytes(4, pixels, cells));

    Result result = run({"zones", file("z.tvk")});
    EXPECT_EQ(result.status, 0);
    // Each line has x, y, width, height, key name and lock, then the table's text after the #. A
    // code without an entry has no name, so its number stands there instead; in the JSON form its
    // text is null.
    EXPECT_EQ(result.out,
              "10 0 5 1 KBD_esc 0  # KBD_esc          49\n"
              "10 1 2 1 KBD_esc 0  # KBD_esc          49\n"
              "12 1 5 1 KBD_LAST 1  # KBD_LAST //Dummy - don't use\n"
              "0 3 1 1 117 0  # no entry in the key table\n");
    result = run({"zones", file("z.tvk"), "--json"});
    EXPECT_EQ(result.out.rfind("[\n  {\"x\": 10, \"y\": 0, \"w\": 5, \"h\": 1, \"code\": 49, "
                               "\"locked\": false, \"text\": \"KBD_esc          49\"},\n",
                               0),
              0u);
    EXPECT_NE(result.out.find("\"locked\": true, \"text\": \"KBD_LAST //Dummy - don't use\"}"),
              std::string::npos);
    EXPECT_NE(result.out.find("\"code\": 117, \"locked\": false, \"text\": null}\n]\n"),
              std::string::npos);

    result = run({"info", file("z.tvk")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind(file("z.tvk") + ": toolbar file, height 4 rows, 3844 bytes\n", 0),
              0u);
    EXPECT_NE(result.out.find("  49  KBD_esc          49"), std::string::npos);
    EXPECT_NE(result.out.find(" 117  (no entry)"), std::string::npos);
    EXPECT_NE(result.out.find("1 code has no entry in the key table"), std::string::npos);

    // Ten bytes are neither the 38400 of a map nor 4 + 960 * H for any height H.
    writeFile(file("odd.bin"), "0123456789");
    result = run({"info", file("odd.bin")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("neither a map file"), std::string::npos);
}

// The pixels of an RGB PNG as tvk writes it (one IDAT, no filtering), 0xRRGGBB.
struct Png
{
    std::uint32_t width = 0, height = 0;
    // The unpacked image data as it stands: each row is one filter byte followed by three bytes a
    // pixel.
    std::vector<std::uint8_t> rows;
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const
    {
        // Steps over the filter byte of each row without applying it, so the values are right only
        // for unfiltered rows. At width 640 a row takes 1921 bytes, and pixel (1, 1) starts at
        // 1921 + 1 + 3 = 1925.
        const auto *p = rows.data() + y * (width * 3 + 1) + 1 + x * 3;
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

std::uint32_t bigEndian(const std::string &bytes, std::size_t at)
{
    // Each byte is made unsigned before it is widened. Where char is signed, a byte such as 0x89
    // would otherwise become 0xFFFFFF89 and swamp the bytes above it. Four bytes must be there
    // from `at` on.
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24)
        | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16)
        | (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]);
}

// Walks the chunks, checks each checksum, gathers the image data and unpacks it in one go. The
// checks are EXPECTs because the ASSERT macros can only be used in functions that return void;
// reading therefore goes on after a mismatch.
Png readPng(const std::string &bytes)
{
    Png png;
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::string packed;
    // Twelve bytes is the smallest chunk: length, type and checksum around no data.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t size = bigEndian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        const std::string data = bytes.substr(at + 8, size);
        // The checksum covers the type and the data but not the length field, hence the start at +
        // 4 and the size + 4.
        const uLong crc = crc32(crc32(0, Z_NULL, 0),
                                reinterpret_cast<const Bytef *>(bytes.data() + at + 4), size + 4);
        EXPECT_EQ(bigEndian(bytes, at + 8 + size), crc) << type;
        if (type == "IHDR") {
            png.width = bigEndian(data, 0);
            png.height = bigEndian(data, 4);
            // After width and height come 8 bits a channel, colour type 2 for RGB, and zeros for
            // compression, filter method and no interlacing.
            EXPECT_EQ(data.substr(8), std::string("\x08\x02\0\0\0", 5));
        } else if (type == "IDAT") {
            packed += data;
        }
        at += 12 + size;
    }
    // Goes in as the room available and comes back as the bytes unpacked; the comparison below
    // thus catches data that is too short for the picture.
    uLongf size = (png.width * 3 + 1) * png.height;
    png.rows.resize(size);
    EXPECT_EQ(uncompress(png.rows.data(), &size, reinterpret_cast<const Bytef *>(packed.data()),
                         uLong(packed.size())),
              Z_OK);
    EXPECT_EQ(size, png.rows.size());
    return png;
}

TEST_F(Tvk, PreviewTintsTheZonesAndLeavesTheRestOfThePicture)
{
    ToolbarPixelBuffer pixels;
    // The pixel has 5, 6 and 5 bits, here 16, 32 and 16. Widening repeats the top bits at the
    // bottom: 16 becomes 128 + 4 = 0x84 and 32 becomes 128 + 2 = 0x82.
    pixels.fill(0x8410); // grey, 0x848284 when widened
    KeyMapCells cells {};
    paint(cells, 10, 1, 8, 2, 0x31);
    paint(cells, 40, 1, 8, 2, 0xB1); // the same key, locked
    writeFile(file("p.tvk"), toolbarBytes(4, pixels, cells));

    Result result = run({"preview", file("p.tvk"), "-o", file("p.png"), "--scale", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Png png = readPng(readFile(file("p.png")));
    EXPECT_EQ(png.width, 640u);
    EXPECT_GT(png.height, 8u); // the picture's rows, then the legend
    EXPECT_EQ(png.at(0, 0), 0x848284u);
    // At scale 2 the zone covers x 20 to 35 and y 2 to 5, so both this point and (36, 7) lie just
    // outside it.
    EXPECT_EQ(png.at(19, 7), 0x848284u); // just left of the zone and below it
    EXPECT_EQ(png.at(36, 7), 0x848284u);
    // (20, 2) is the zone's corner and (21, 3) one pixel further in, so the outline must be a
    // single output pixel wide at this scale.
    const std::uint32_t inside = png.at(21, 3), outline = png.at(20, 2);
    EXPECT_NE(inside, 0x848284u);
    EXPECT_NE(outline, 0x848284u);
    EXPECT_NE(inside, outline);
    EXPECT_EQ(png.at(25, 4), inside); // the same tint all over the zone's inside
    // The locked zone is hatched: its inside is not one flat tint.
    EXPECT_NE(png.at(81, 3), png.at(82, 3));

    // A picture and its map draw the same as the toolbar built from them.
    ASSERT_EQ(run({"extract", file("p.tvk"), "-p", file("p.bmp"), "-m", file("p.map")}).status, 0);
    result
        = run({"preview", file("p.bmp"), "-m", file("p.map"), "-o", file("q.png"), "--scale", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(readFile(file("q.png")) == readFile(file("p.png")));
}

} // namespace
