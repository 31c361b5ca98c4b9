// Every image of the public BMP Suite through the reader: good files decode to their size and
// format and match the reference PNGs; questionable and bad files get the outcome written in the
// table beside them.
#include "image/bitmap.h"
#include "platform/errors.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

using image::TBitmap;

namespace {

// Reads means that the load returned normally; the other two stand for the exception types that
// load catches.
enum class Outcome { Reads, NotValid, ReadError };

struct SuiteCase
{
    const char *file; // relative to the suite's folder
    Outcome outcome;
    // Compared only when the outcome is Reads, so rows for refused files leave them at zero.
    int width = 0, height = 0, bpp = 0;
    // Null skips the pixel comparison; size, format and the load from memory are still checked.
    const char *reference = nullptr; // a PNG in html/ that the picture equals
    // Shown with any failure of the case, through the trace set in the test.
    const char *why = "";
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const SuiteCase &c, std::ostream *os)
{
    *os << c.file;
}

constexpr Outcome Reads = Outcome::Reads;
constexpr Outcome NotValid = Outcome::NotValid;
constexpr Outcome ReadError = Outcome::ReadError;

// Rows are filled in by position, so a row that gives a reason without a reference needs nullptr
// in between. The folder is not scanned: a file added to the suite is tested only once it has a
// row here, and a row whose file is missing fails. Several files share one reference because they
// hold the same picture in different encodings.
const SuiteCase suiteCases[] = {
    {"g/pal1.bmp", Reads, 127, 64, 1, "pal1.png"},
    {"g/pal1bg.bmp", Reads, 127, 64, 1, "pal1bg.png"},
    {"g/pal1wb.bmp", Reads, 127, 64, 1, "pal1.png", "same picture, table in the other order"},
    {"g/pal4.bmp", Reads, 127, 64, 4, "pal4.png"},
    {"g/pal4rle.bmp", Reads, 127, 64, 4, "pal4.png"},
    {"g/pal8-0.bmp", Reads, 127, 64, 8, "pal8.png"},
    {"g/pal8.bmp", Reads, 127, 64, 8, "pal8.png"},
    {"g/pal8nonsquare.bmp", Reads, 127, 32, 8, "pal8nonsquare-e.png"},
    {"g/pal8os2.bmp", Reads, 127, 64, 8, "pal8.png"},
    {"g/pal8rle.bmp", Reads, 127, 64, 8, "pal8.png"},
    {"g/pal8topdown.bmp", Reads, 127, 64, 8, "pal8.png"},
    {"g/pal8v4.bmp", Reads, 127, 64, 8, "pal8.png"},
    {"g/pal8v5.bmp", Reads, 127, 64, 8, "pal8.png"},
    {"g/pal8w124.bmp", Reads, 124, 61, 8, "pal8w124.png"},
    {"g/pal8w125.bmp", Reads, 125, 62, 8, "pal8w125.png"},
    {"g/pal8w126.bmp", Reads, 126, 63, 8, "pal8w126.png"},
    {"g/rgb16-565.bmp", Reads, 127, 64, 16, "rgb16-565.png"},
    {"g/rgb16-565pal.bmp", Reads, 127, 64, 16, "rgb16-565.png"},
    {"g/rgb16.bmp", Reads, 127, 64, 16, "rgb16.png"},
    {"g/rgb24.bmp", Reads, 127, 64, 24, "rgb24.png"},
    {"g/rgb24pal.bmp", Reads, 127, 64, 24, "rgb24.png"},
    {"g/rgb32.bmp", Reads, 127, 64, 32, "rgb24.png"},
    {"g/rgb32bf.bmp", Reads, 127, 64, 32, "rgb24.png"},

    {"q/pal1p1.bmp", Reads, 127, 64, 1, nullptr, "one-entry table; index 1 reads black"},
    {"q/pal2.bmp", NotValid, 0, 0, 0, nullptr, "2 bits per pixel is not a format we hold"},
    {"q/pal4rletrns.bmp", Reads, 127, 64, 4, nullptr, "skipped pixels keep index 0"},
    {"q/pal8offs.bmp", Reads, 127, 64, 8, "pal8.png", "gap before the pixels is skipped"},
    {"q/pal8os2sp.bmp", Reads, 127, 64, 8, "pal8.png", "core table sized by the pixel offset"},
    {"q/pal8os2v2-16.bmp", Reads, 127, 64, 8, "pal8.png", "16-byte OS/2 2.x header"},
    {"q/pal8os2v2.bmp", Reads, 127, 64, 8, "pal8.png", "64-byte OS/2 2.x header"},
    {"q/pal8oversizepal.bmp", Reads, 127, 64, 8, "pal8.png", "entries past 256 ignored"},
    {"q/pal8rletrns.bmp", Reads, 127, 64, 8, nullptr, "skipped pixels keep index 0"},
    {"q/rgb16-231.bmp", Reads, 127, 64, 16, nullptr, "narrow masks widened by replication"},
    {"q/rgb24jpeg.bmp", NotValid, 0, 0, 0, nullptr, "JPEG inside is not read"},
    {"q/rgb24largepal.bmp", Reads, 127, 64, 24, "rgb24.png", "table of a 24-bit file unused"},
    {"q/rgb24lprof.bmp", Reads, 127, 64, 24, "rgb24.png", "colour profile ignored"},
    {"q/rgb24png.bmp", NotValid, 0, 0, 0, nullptr, "PNG inside is not read"},
    {"q/rgb24prof.bmp", Reads, 127, 64, 24, "rgb24.png", "colour profile ignored"},
    {"q/rgb32-111110.bmp", Reads, 127, 64, 32, "rgb24.png", "wide masks keep their top bits"},
    {"q/rgb32bf-xbgr.bmp", Reads, 127, 64, 32, "rgb24.png", "masks in an unusual order"},
    {"q/rgb32fakealpha.bmp", Reads, 127, 64, 32, "rgb24.png", "unused byte is not alpha"},
    {"q/rgb32h52.bmp", Reads, 127, 64, 32, "rgb24.png", "52-byte header with masks"},
    {"q/rgba16-4444.bmp", Reads, 127, 64, 16, nullptr, "alpha ignored"},
    {"q/rgba32.bmp", Reads, 127, 64, 32, nullptr, "alpha ignored"},
    {"q/rgba32abf.bmp", Reads, 127, 64, 32, nullptr, "BI_ALPHABITFIELDS, alpha ignored"},
    {"q/rgba32h56.bmp", Reads, 127, 64, 32, nullptr, "56-byte header, alpha ignored"},

    {"b/badbitcount.bmp", NotValid},
    {"b/badbitssize.bmp", Reads, 127, 64, 1, "pal1.png", "biSizeImage is not used"},
    {"b/baddens1.bmp", Reads, 127, 64, 1, "pal1.png", "density is not used"},
    {"b/baddens2.bmp", Reads, 127, 64, 1, "pal1.png", "density is not used"},
    {"b/badfilesize.bmp", Reads, 127, 64, 1, "pal1.png", "bfSize is not used"},
    {"b/badheadersize.bmp", NotValid},
    {"b/badpalettesize.bmp", Reads, 127, 64, 8, "pal8.png", "biClrUsed capped at 256"},
    {"b/badplanes.bmp", NotValid},
    {"b/badrle.bmp", Reads, 127, 64, 8, nullptr, "pixels outside the picture dropped"},
    {"b/badwidth.bmp", NotValid},
    {"b/pal8badindex.bmp", Reads, 127, 64, 8, nullptr, "indices past the table read black"},
    {"b/reallybig.bmp", NotValid, 0, 0, 0, nullptr, "beyond the size limit"},
    {"b/rletopdown.bmp", NotValid},
    {"b/shortfile.bmp", ReadError},
};

std::filesystem::path suiteDir()
{
    return std::filesystem::path(TOVRIK_DATA_DIR) / "bmpsuite";
}

// Reduces a load to its outcome. Only the two expected exception types are caught; any other
// passes through and fails the test, so a new kind of failure cannot be mistaken for a decided
// one.
Outcome load(const std::filesystem::path &path, TBitmap &bitmap)
{
    try {
        bitmap.LoadFromFile(path.string());
        return Outcome::Reads;
    } catch (const platform::InvalidGraphic &) {
        return Outcome::NotValid;
    } catch (const platform::ReadError &) {
        return Outcome::ReadError;
    }
}

} // namespace

class BmpSuite : public testing::TestWithParam<SuiteCase>
{ };

// Loads the file from disk, then from memory, and finally compares it with the reference PNG where
// there is one. Refused files stop after the check that the bitmap is unchanged.
TEST_P(BmpSuite, HasTheDecidedOutcome)
{
    const SuiteCase &c = GetParam();
    SCOPED_TRACE(c.why);
    const auto path = suiteDir() / c.file;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    // A failed load must leave what the bitmap held before.
    TBitmap bitmap(3, 2, 24);
    // A nonzero pixel away from the corner, so that a bitmap which was cleared or partly
    // overwritten differs from the copy taken next.
    bitmap.SetPixel(1, 1, 0x123456);
    const TBitmap before = bitmap;
    ASSERT_EQ(load(path, bitmap), c.outcome);
    if (c.outcome != Outcome::Reads) {
        EXPECT_EQ(bitmap, before);
        return;
    }
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
    EXPECT_EQ(bitmap.BitsPerPixel(), c.bpp);

    // The file in memory reads the same as the file on disk.
    TBitmap fromMemory;
    // The buffer takes the exact file size, and the read below must fill it completely; a short
    // read would otherwise leave zeros at the end and look like a decoding fault.
    std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
    FILE *f = std::fopen(path.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    // Called without the load wrapper: the file has already read from disk, so any exception here
    // is a failure of the test.
    fromMemory.LoadFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(fromMemory, bitmap);

    if (!c.reference)
        return;
    QImage reference;
    ASSERT_TRUE(
        reference.load(QString::fromStdString((suiteDir() / "html" / c.reference).string())));
    // The sizes must agree before the loops, which run over the bitmap's size and use the same
    // coordinates in the reference.
    ASSERT_EQ(reference.width(), bitmap.Width());
    ASSERT_EQ(reference.height(), bitmap.Height());
    // The references were made by widening channels with rounding (v * 255 / max) rather than
    // bit replication, and from an 8-bit palette whose 0x2B entries read 0x2A; both differ by
    // at most one step a channel. A misplaced row, a wrong mask or a wrong table entry differs
    // by far more.
    int mismatches = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            // The two colours have opposite channel orders: QRgb is 0xAARRGGBB, while Pixel gives
            // 0x00BBGGRR with red in the low byte. They are therefore compared channel by channel;
            // the value 0x563412 matches a reference of 0x123456.
            const QRgb want = reference.pixel(x, y);
            const std::uint32_t got = bitmap.Pixel(x, y);
            const int dr = int(got & 0xFF) - qRed(want);
            const int dg = int((got >> 8) & 0xFF) - qGreen(want);
            const int db = int((got >> 16) & 0xFF) - qBlue(want);
            // The unused top byte must be zero, so alpha from the file cannot leak into the
            // colour. The counter stands behind the && and goes up only for pixels that differ:
            // all of them are counted, but only the first five are reported one by one.
            if ((got >> 24 != 0 || std::abs(dr) > 1 || std::abs(dg) > 1 || std::abs(db) > 1)
                && mismatches++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                              << " instead of about " << (want & 0xFFFFFF) << " (0xRRGGBB)";
        }
    // Fails with the full count, which shows whether a few pixels or the whole picture are off.
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, BmpSuite, testing::ValuesIn(suiteCases),
                         [](const testing::TestParamInfo<SuiteCase> &info) {
                             // Slashes, dots and hyphens are not allowed in test names, so
                             // "g/pal8-0.bmp" becomes "g_pal8_0_bmp". Keeping the folder in the
                             // name separates files of the same name in different folders.
                             std::string name = info.param.file;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
