/*
 * Drives TBitmap's BMP loading with damaged, altered and hand-made input and checks whether it
 * reads, is refused as not valid, or is reported as ending early. Input comes either from real
 * files in the suite's g folder, cut short, or from bmpFile, which builds a tiny file around one
 * header field, mask set or run-length stream. Most cases go through decode, which turns the two
 * exception types into an Outcome and hands the bitmap over only on success. Tables of named cases
 * feed shared test bodies, so a new case is usually one more table row.
 */
#include "bmpbytes.h"

#include "image/bitmap.h"
#include "platform/errors.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

using namespace bmptest;
using image::TBitmap;

namespace {

std::filesystem::path suiteDir()
{
    return std::filesystem::path(TOVRIK_DATA_DIR) / "bmpsuite";
}

// A file that cannot be opened gives an empty vector, not an error, so a caller that indexes into
// the result has to check its size first.
Bytes readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator takes the raw characters; istream_iterator would skip bytes that happen
    // to be whitespace. The empty braces make the end-of-stream iterator.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> goodFiles()
{
    // Without the suite nothing is instantiated, which GoogleTest reports as a failure.
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception. GoogleTest calls this function while it registers the parameterized tests, before
    // any test runs, so an exception here would not be reported as a test failure.
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(suiteDir() / "g", error))
        if (entry.path().extension() == ".bmp")
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "pal8-0.bmp"
// becomes "pal8_0_bmp". Names must also be unique: two files that differ only in punctuation would
// clash.
std::string testName(std::string s)
{
    // isalnum is undefined for negative values, which a plain char may hold, hence the cast.
    for (char &c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

// The indices of a decoded indexed bitmap, one hex digit a pixel, rows top-down joined by '/'.
std::string indices(const TBitmap &b)
{
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        if (y)
            s += '/';
        // The mask keeps the lookup inside the 16 digits, so index 0x10 would print as 0. Cases
        // compared through this string should stay below 16.
        for (int x = 0; x < b.Width(); ++x)
            s += "0123456789abcdef"[b.PixelIndex(x, y) & 0xF];
    }
    return s;
}

} // namespace

// Every good file cut inside each of its parts: the reader reports a stream that ended early.
class Truncated : public testing::TestWithParam<std::string>
{ };

TEST_P(Truncated, GivesStreamReadError)
{
    const Bytes whole = readFile(suiteDir() / "g" / GetParam());
    // Guards the header bytes read below, and also catches a file that could not be opened, which
    // arrives here empty.
    ASSERT_GT(whole.size(), 54u);
    // The info header starts at byte 14 with its own length, of which the low two bytes are enough
    // here. A 40-byte header ends at 14 + 40 = 54.
    const std::size_t headersEnd = 14 + (whole[14] | (whole[15] << 8));
    // The pixel offset is stored little-endian at byte 10; three of its four bytes cover any
    // offset below 16 MiB.
    const std::size_t offBits = whole[10] | (whole[11] << 8) | (whole[12] << 16);

    struct Part
    {
        const char *name;
        std::size_t begin, end;
    };
    // Each part runs from begin up to, but not including, end, and each starts where the one
    // before it stops, so together they cover the file from front to back.
    const Part parts[] = {{"file header", 0, 14},
                          {"info header", 14, headersEnd},
                          {"masks and colour table", headersEnd, offBits},
                          {"pixel data", offBits, whole.size()}};
    for (const Part &part : parts) {
        if (part.begin >= part.end)
            continue; // no colour table
        // A cut is the number of bytes kept: one byte into the part, half way, and one byte short
        // of its end. For the file header that is 1, 7 and 13. A part needs at least two bytes,
        // since for a single byte begin + 1 would keep it whole.
        for (std::size_t cut : {part.begin + 1, (part.begin + part.end) / 2, part.end - 1}) {
            SCOPED_TRACE(std::string(part.name) + ", cut to " + std::to_string(cut) + " bytes");
            const Bytes head(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
            // In an uncompressed file whose rows end in padding, the last cut may remove nothing
            // but a padding byte, and that too has to count as a stream that ended early.
            EXPECT_EQ(decode(head), Outcome::ReadError);
        }
    }
}

// Cut files read from a file as from memory: a stream that ended early, and the bitmap as it was.
TEST(Truncated, ThroughAFileAsWell)
{
    const testsupport::ScratchFolder scratch;
    const auto path = scratch / "truncated.bmp";
    for (const char *file : {"rgb24.bmp", "pal8rle.bmp", "pal4rle.bmp"}) {
        const Bytes whole = readFile(suiteDir() / "g" / file);
        // With a 40-byte info header, 30 falls inside that header and 60 just behind it, in the
        // colour table or the pixels. The files must be longer than 100 bytes, or the unsigned
        // subtraction would wrap round.
        for (const std::size_t cut : {std::size_t(30), std::size_t(60), whole.size() / 2,
                                      whole.size() - 100, whole.size() - 1}) {
            SCOPED_TRACE(std::string(file) + ", cut to " + std::to_string(cut) + " bytes");
            const Bytes head(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
            // Settles the outcome from memory first, so that a failure further down points at the
            // path through the file.
            ASSERT_EQ(decode(head), Outcome::ReadError);
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before LoadFromFile opens the same path. Opening it also empties the file, so no
            // bytes of a longer earlier cut are left behind.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char *>(head.data()), std::streamsize(head.size()));
            // A small picture with one nonzero pixel, so that a load which changed the size, the
            // format or the pixels before failing would show up in the comparison.
            TBitmap b(2, 1, 8);
            b.SetPixel(1, 0, 7);
            const TBitmap before = b;
            EXPECT_THROW(b.LoadFromFile(path.string()), platform::ReadError);
            EXPECT_EQ(b, before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GoodFiles, Truncated, testing::ValuesIn(goodFiles()),
                         [](const auto &info) { return testName(info.param); });

// Header fields of one small file set to zero, to huge and to negative values.
struct Mutation
{
    // Also serves as the GoogleTest parameter name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char *name;
    // Byte offset from the start of the file: a Field constant, or 0 for the signature.
    std::size_t at;
    unsigned size; // 2 or 4 bytes
    // Written little-endian; with a size of 2 only the low 16 bits are stored.
    std::uint32_t value;
    Outcome outcome;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const Mutation &c, std::ostream *os)
{
    *os << c.name;
}

// Supplies one valid file that the test alters in a single field, so a changed outcome can be put
// down to that field alone.
class HeaderMutation : public testing::TestWithParam<Mutation>
{
protected:
    // 4 x 3 pixels, 8 bits per pixel, four colours.
    static Bytes base()
    {
        // Four one-byte pixels fill a row to a multiple of four, so no padding is needed and the
        // three rows take exactly 12 bytes. Each row holds the indices 0, 1, 2, 3.
        Bytes pixels;
        for (int i = 0; i < 12; ++i)
            pixels.push_back(std::uint8_t(i % 4));
        // The file is 54 + 16 + 12 = 82 bytes long with its pixels at 70. Nothing follows them, so
        // a header asking for even one more row runs out of data.
        return bmpFile(4, 3, 8, 0, table({0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}), pixels, 4);
    }
};

TEST_P(HeaderMutation, GivesTheRightOutcome)
{
    const Mutation &m = GetParam();
    Bytes file = base();
    TBitmap original;
    // The unaltered file must read, otherwise a NotValid below would say nothing about the altered
    // field. The picture is kept for comparison.
    ASSERT_EQ(decode(file, &original), Outcome::Reads);
    if (m.size == 2)
        put16(file, m.at, m.value);
    else
        put32(file, m.at, m.value);
    TBitmap got;
    const Outcome outcome = decode(file, &got);
    EXPECT_EQ(outcome, m.outcome) << name(outcome) << " instead of " << name(m.outcome);
    // Fields the reader does not use change nothing.
    if (outcome == Outcome::Reads && m.at != BiHeight && m.at != BiClrUsed) {
        // Height is left out because -1 describes a single row, which cannot equal the three-row
        // original. Colour counts are compared in a test of their own below.
        EXPECT_EQ(got, original);
    }
}

// The largest positive value of a signed 32-bit field, beside the bit pattern of -1. Fields
// without a sign see both as enormous sizes or offsets.
constexpr std::uint32_t Huge = 0x7FFFFFFF;
constexpr std::uint32_t MinusOne = 0xFFFFFFFF;
// The one 32-bit height whose negation does not fit in 32 bits, so it cannot simply be turned into
// a top-down row count.
constexpr std::uint32_t Int32Min = 0x80000000;
constexpr Outcome Reads = Outcome::Reads, NotValid = Outcome::NotValid,
                  ReadError = Outcome::ReadError;

// The signature value is stored low byte first, so 0x4142 puts "BA" at the start instead of "BM".
// An offset of 40 points inside the headers, which end at 54, and is not valid, while an offset
// past the end of the file is a read error. Likewise a width of 8 needs 3 x 8 = 24 bytes of the 12
// present, and a height of 4 needs 16: the header is acceptable but the data run out.
INSTANTIATE_TEST_SUITE_P(
    Fields, HeaderMutation,
    testing::Values(Mutation {"signature", 0, 2, 0x4142, NotValid},
                    Mutation {"bfSize_0", BfSize, 4, 0, Reads},
                    Mutation {"bfSize_huge", BfSize, 4, Huge, Reads},
                    Mutation {"bfSize_negative", BfSize, 4, MinusOne, Reads},
                    Mutation {"bfOffBits_0", BfOffBits, 4, 0, NotValid},
                    Mutation {"bfOffBits_inside_header", BfOffBits, 4, 40, NotValid},
                    Mutation {"bfOffBits_huge", BfOffBits, 4, Huge, ReadError},
                    Mutation {"bfOffBits_negative", BfOffBits, 4, MinusOne, ReadError},
                    Mutation {"biSize_0", BiSize, 4, 0, NotValid},
                    Mutation {"biSize_unknown", BiSize, 4, 100, NotValid},
                    Mutation {"biSize_huge", BiSize, 4, Huge, NotValid},
                    Mutation {"biSize_negative", BiSize, 4, MinusOne, NotValid},
                    Mutation {"biWidth_0", BiWidth, 4, 0, NotValid},
                    Mutation {"biWidth_huge", BiWidth, 4, Huge, NotValid},
                    Mutation {"biWidth_negative", BiWidth, 4, MinusOne, NotValid},
                    Mutation {"biWidth_wider_than_the_data", BiWidth, 4, 8, ReadError},
                    Mutation {"biHeight_0", BiHeight, 4, 0, NotValid},
                    Mutation {"biHeight_huge", BiHeight, 4, Huge, NotValid},
                    Mutation {"biHeight_negative_is_top_down", BiHeight, 4, MinusOne, Reads},
                    Mutation {"biHeight_most_negative", BiHeight, 4, Int32Min, NotValid},
                    Mutation {"biHeight_taller_than_the_data", BiHeight, 4, 4, ReadError},
                    Mutation {"biPlanes_0", BiPlanes, 2, 0, NotValid},
                    Mutation {"biPlanes_huge", BiPlanes, 2, 0xFFFF, NotValid},
                    Mutation {"biBitCount_0", BiBitCount, 2, 0, NotValid},
                    Mutation {"biBitCount_2", BiBitCount, 2, 2, NotValid},
                    Mutation {"biBitCount_huge", BiBitCount, 2, 0xFFFF, NotValid},
                    Mutation {"biCompression_jpeg", BiCompression, 4, 4, NotValid},
                    Mutation {"biCompression_png", BiCompression, 4, 5, NotValid},
                    Mutation {"biCompression_rle4_at_8_bits", BiCompression, 4, 2, NotValid},
                    Mutation {"biCompression_bitfields_at_8_bits", BiCompression, 4, 3, NotValid},
                    Mutation {"biCompression_huge", BiCompression, 4, Huge, NotValid},
                    Mutation {"biCompression_negative", BiCompression, 4, MinusOne, NotValid},
                    Mutation {"biSizeImage_0", BiSizeImage, 4, 0, Reads},
                    Mutation {"biSizeImage_huge", BiSizeImage, 4, Huge, Reads},
                    Mutation {"biSizeImage_negative", BiSizeImage, 4, MinusOne, Reads},
                    Mutation {"biXPels_negative", BiXPels, 4, MinusOne, Reads},
                    Mutation {"biYPels_huge", BiYPels, 4, Huge, Reads},
                    Mutation {"biClrUsed_0", BiClrUsed, 4, 0, Reads},
                    Mutation {"biClrUsed_huge", BiClrUsed, 4, Huge, Reads},
                    Mutation {"biClrUsed_negative", BiClrUsed, 4, MinusOne, Reads},
                    Mutation {"biClrImportant_huge", BiClrImportant, 4, Huge, Reads},
                    Mutation {"biClrImportant_negative", BiClrImportant, 4, MinusOne, Reads}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HeaderMutation, ColourTableCountsAreBoundedByTheFormatAndTheFile)
{
    // biClrUsed of 0 (meaning 256), huge, or negative: only the four entries that lie before
    // the pixels are taken, so nothing beyond them is read as a colour.
    Bytes pixels(12, 3);
    for (std::uint32_t clrUsed : {0u, Huge, MinusOne, 4u}) {
        // The table fills bytes 54 to 69 and the pixels start at 70. A fifth entry would be built
        // from pixel bytes and come out as 0x030303.
        Bytes file = bmpFile(4, 3, 8, 0, table({1, 2, 3, 0x123456}), pixels, clrUsed);
        TBitmap b;
        ASSERT_EQ(decode(file, &b), Outcome::Reads) << clrUsed;
        EXPECT_EQ(b.ColorTable(), (std::vector<std::uint32_t> {1, 2, 3, 0x123456})) << clrUsed;
        // Every pixel holds index 3, so this reads the last entry that was really stored.
        EXPECT_EQ(b.Pixel(3, 2), 0x123456u);
    }
    // A 1-bit file may not have more than two entries, whatever it says.
    Bytes oneBit = bmpFile(1, 1, 1, 0, table({0xFFFFFF, 0, 0x00FF00}), {0x80, 0, 0, 0}, 3);
    TBitmap b;
    ASSERT_EQ(decode(oneBit, &b), Outcome::Reads);
    // One bit can select only entries 0 and 1, so the third entry, green, is dropped from the
    // table.
    EXPECT_EQ(b.ColorTable().size(), 2u);
    // The top bit of 0x80 is the first pixel, giving index 1, which is black. Pixels must still be
    // taken from bfOffBits, 66: reading them right after two entries, at 62, would hit the 0 byte
    // of the dropped entry and give index 0, white.
    EXPECT_EQ(b.Pixel(0, 0), 0u);
}

TEST(HeaderMutation, TopDownRowsAreReadInTheirOrder)
{
    // Rows stored top first: index 1 on top, index 2 below.
    Bytes file = bmpFile(1, -2, 8, 0, table({0, 0xFF, 0xFF00}), {1, 0, 0, 0, 2, 0, 0, 0}, 3);
    TBitmap b;
    ASSERT_EQ(decode(file, &b), Outcome::Reads);
    EXPECT_EQ(indices(b), "1/2");
    // The same bytes with a positive height are bottom-up: the row stored first, index 1, becomes
    // the lower one. Each row is one pixel and three bytes of padding.
    put32(file, BiHeight, 2);
    ASSERT_EQ(decode(file, &b), Outcome::Reads);
    EXPECT_EQ(indices(b), "2/1");
}

// Channel masks of 16- and 32-bit pictures: checked, then widened by bit replication.
struct MaskCase
{
    const char *name;
    int bpp;
    // 0 stores no masks and leaves the reader to its default layout, 3 stores three masks and 6
    // stores four.
    std::uint32_t compression;
    std::uint32_t masks[4]; // red, green, blue, alpha (BI_ALPHABITFIELDS only)
    std::uint32_t pixel;
    Outcome outcome;
    std::uint32_t color = 0; // 0x00BBGGRR
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const MaskCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChannelMasks : public testing::TestWithParam<MaskCase>
{ };

TEST_P(ChannelMasks, AreCheckedAndWidened)
{
    const MaskCase &c = GetParam();
    // The masks go in as the extra part of bmpFile, which puts them directly behind the 40-byte
    // header and moves bfOffBits past them.
    Bytes masks;
    if (c.compression != 0)
        for (int i = 0; i < (c.compression == 6 ? 4 : 3); ++i)
            append32(masks, c.masks[i]);
    Bytes pixels;
    append32(pixels, c.pixel); // 16-bit pixels take the low half, the rest is row padding
    TBitmap b;
    const Outcome outcome = decode(bmpFile(1, 1, c.bpp, c.compression, masks, pixels), &b);
    ASSERT_EQ(outcome, c.outcome) << name(outcome);
    if (outcome == Outcome::Reads) {
        // The bitmap keeps the depth of the file, although Pixel hands back eight bits for each
        // channel.
        EXPECT_EQ(b.BitsPerPixel(), c.bpp);
        EXPECT_EQ(b.Pixel(0, 0), c.color) << std::hex << b.Pixel(0, 0);
    }
}

// Replication repeats a channel's bits until eight are filled: the 5-bit 10000 becomes 10000100,
// 0x84, and the 6-bit 100000 becomes 0x82, hence 0x848284 for rgb565_half. In two_three_one_bits,
// 0x24 holds red 10, green 010 and blue 0, giving 0xAA, 0x49 and 0. Channels wider than eight bits
// keep their top bits, so 0xABC gives 0xAB. Masks are refused when a colour mask is zero, or when
// masks overlap, have gaps or reach beyond the pixel; 0xF800 and 0x0FE0 share bit 0x0800.
INSTANTIATE_TEST_SUITE_P(
    Masks, ChannelMasks,
    testing::Values(
        MaskCase {"rgb555_default_white", 16, 0, {}, 0x7FFF, Reads, 0xFFFFFF},
        MaskCase {"rgb555_default_half", 16, 0, {}, 0x4210, Reads, 0x848484},
        MaskCase {"rgb555_top_bit_unused", 16, 0, {}, 0x8000, Reads, 0},
        MaskCase {"rgb565_half", 16, 3, {0xF800, 0x07E0, 0x001F}, 0x8410, Reads, 0x848284},
        MaskCase {"rgb565_red", 16, 3, {0xF800, 0x07E0, 0x001F}, 0xF800, Reads, 0x0000FF},
        MaskCase {"bgr_order", 16, 3, {0x001F, 0x07E0, 0xF800}, 0x001F, Reads, 0x0000FF},
        MaskCase {"two_three_one_bits", 16, 3, {0x0030, 0x000E, 0x0001}, 0x0024, Reads, 0x0049AA},
        MaskCase {"one_bit_channels", 16, 3, {0x4, 0x2, 0x1}, 0x5, Reads, 0xFF00FF},
        MaskCase {"rgb32_default", 32, 0, {}, 0xFF123456, Reads, 0x563412},
        MaskCase {"rgb32_wide_channels",
                  32,
                  3,
                  {0xFFF00000, 0x000FFC00, 0x000003FF},
                  0xABC00000 | (0x3FFu << 10) | 0x1,
                  Reads,
                  0x00FFAB},
        MaskCase {
            "rgb32_xbgr", 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0x00332211, Reads, 0x332211},
        MaskCase {"alpha_ignored",
                  32,
                  6,
                  {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                  0x80102030,
                  Reads,
                  0x302010},
        MaskCase {"zero_red", 16, 3, {0, 0x07E0, 0x001F}, 0, NotValid},
        MaskCase {"zero_blue", 32, 3, {0xFF0000, 0xFF00, 0}, 0, NotValid},
        MaskCase {"overlapping", 16, 3, {0xF800, 0x0FE0, 0x001F}, 0, NotValid},
        MaskCase {"not_contiguous", 16, 3, {0xF0F0, 0x0F00, 0x000F}, 0, NotValid},
        MaskCase {"beyond_16_bits", 16, 3, {0x1F0000, 0x07E0, 0x001F}, 0, NotValid},
        MaskCase {"alpha_overlapping", 32, 6, {0xFF0000, 0xFF00, 0xFF, 0x01FF0000}, 0, NotValid},
        MaskCase {"alpha_not_contiguous", 32, 6, {0xFF0000, 0xFF00, 0xFF, 0x81000000}, 0, NotValid},
        MaskCase {"bitfields_at_24_bits", 24, 3, {0xFF0000, 0xFF00, 0xFF}, 0, NotValid}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChannelMasks, CutMasksGiveStreamReadError)
{
    Bytes masks;
    append32(masks, 0xF800);
    append32(masks, 0x07E0);
    // Only red and green are stored, so the file ends at byte 62, where the blue mask would begin.
    // That must be reported as missing data, not as a mask of zero.
    Bytes file = bmpFile(1, 1, 16, 3, masks, {});
    EXPECT_EQ(decode(file), Outcome::ReadError);
}

// Run-length data, decoded into a small picture.
struct RleCase
{
    const char *name;
    // The depth also picks the compression in the test: 1 for 8 bits, 2 for 4 bits. A negative
    // height marks the rows as stored top-down.
    int bpp, width, height;
    // The raw code bytes. Rows are coded from the bottom up, so the first row in the data is the
    // last one in the expected string.
    Bytes data;
    Outcome outcome;
    const char *indices = ""; // rows top-down
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const RleCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunLength : public testing::TestWithParam<RleCase>
{ };

TEST_P(RunLength, Decodes)
{
    const RleCase &c = GetParam();
    // The colours themselves are not compared, only the indices. One 4-bit case uses index 6, past
    // the six entries here, and still expects it back unchanged.
    const Bytes colors = c.bpp == 8 ? table({0, 1, 2, 3}) : table({0, 1, 2, 3, 4, 5});
    TBitmap b;
    const Outcome outcome
        = decode(bmpFile(c.width, c.height, c.bpp, c.bpp == 8 ? 1 : 2, colors, c.data), &b);
    ASSERT_EQ(outcome, c.outcome) << name(outcome);
    if (outcome == Outcome::Reads) {
        EXPECT_EQ(indices(b), c.indices);
    }
}

// A nonzero count repeats the next byte; a zero count starts an escape: 0 ends the line, 1 ends
// the bitmap, 2 moves right and up, and 3 or more copies that many pixels, padded to an even
// number of bytes. In "delta", 1 1 sets the bottom left pixel, 0 2 2 1 moves from x = 1 to x = 3
// one row up, and 1 3 sets index 3 there: "0003/1000". In 4-bit runs the two halves of the byte
// alternate, so 5 0x12 gives 12121.
INSTANTIATE_TEST_SUITE_P(
    Codes, RunLength,
    testing::Values(
        RleCase {"runs_and_line_end", 8, 4, 2, {2, 1, 2, 2, 0, 0, 4, 3, 0, 1}, Reads, "3333/1122"},
        RleCase {"absolute_run_padded",
                 8,
                 4,
                 2,
                 {0, 3, 1, 2, 3, 0, 1, 1, 0, 0, 4, 2, 0, 1},
                 Reads,
                 "2222/1231"},
        RleCase {"delta", 8, 4, 2, {1, 1, 0, 2, 2, 1, 1, 3, 0, 1}, Reads, "0003/1000"},
        RleCase {"end_right_away", 8, 4, 2, {0, 1}, Reads, "0000/0000"},
        RleCase {"run_past_the_right_edge_is_cut",
                 8,
                 4,
                 2,
                 {6, 1, 0, 0, 1, 2, 0, 1},
                 Reads,
                 "2000/1111"},
        RleCase {"absolute_run_past_the_right_edge_is_cut",
                 8,
                 4,
                 1,
                 {0, 5, 1, 2, 3, 1, 2, 0, 0, 1},
                 Reads,
                 "1231"},
        RleCase {"absolute_run_right_of_the_edge_is_dropped",
                 8,
                 2,
                 2,
                 {2, 1, 0, 3, 2, 2, 2, 0, 0, 0, 1, 3, 0, 3, 2, 2, 2, 0, 0, 0},
                 Reads,
                 "32/11"},
        RleCase {"pixels_above_the_top_are_dropped",
                 8,
                 4,
                 2,
                 {0, 0, 0, 0, 4, 1, 0, 2, 255, 255, 3, 2, 0, 1},
                 Reads,
                 "0000/0000"},
        RleCase {"rle4_run", 4, 5, 1, {5, 0x12, 0, 1}, Reads, "12121"},
        RleCase {"rle4_odd_absolute", 4, 5, 1, {0, 3, 0x12, 0x30, 0, 1}, Reads, "12300"},
        RleCase {
            "rle4_absolute_padded", 4, 5, 1, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, Reads, "12345"},
        RleCase {"rle4_run_past_the_edge", 4, 5, 1, {7, 0x12, 0, 1}, Reads, "12121"},
        // Runs on one row follow each other; a run past the edge is cut there.
        RleCase {"rle4_runs_follow_each_other",
                 4,
                 5,
                 2,
                 {2, 0x12, 3, 0x34, 0, 0, 7, 0x56, 0, 1},
                 Reads,
                 "56565/12343"},
        RleCase {"rle4_runs_above_the_top_are_dropped",
                 4,
                 3,
                 1,
                 {0, 0, 255, 0x12, 255, 0x34, 0, 1},
                 Reads,
                 "000"},
        RleCase {"rle4_runs_right_of_the_edge_are_dropped",
                 4,
                 3,
                 2,
                 {0, 2, 4, 0, 255, 0x55, 0, 0, 2, 0x12, 0, 1},
                 Reads,
                 "120/000"},
        // Encoders that end every row, or pad with line ends, write more codes than the
        // picture needs; the file is complete all the same. Here twelve line ends follow the
        // one pixel of a one-row picture.
        RleCase {
            "redundant_line_ends",
            8,
            1,
            1,
            {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
            Reads,
            "2"},
        RleCase {"codes_above_the_top_after_redundant_line_ends",
                 8,
                 2,
                 1,
                 {1, 3, 0, 0, 0, 0, 0, 0, 255, 1, 0, 3, 1, 2, 3, 0, 0, 2, 5, 5, 0, 1},
                 Reads,
                 "30"},
        RleCase {"no_end_of_bitmap", 8, 4, 2, {4, 1, 0, 0, 4, 2}, ReadError},
        // Once line ends have moved past the last row no code can place a pixel: decoding ends
        // there, end-of-bitmap code or not, and whatever follows is not read.
        RleCase {"rows_done_without_end_of_bitmap", 8, 4, 1, {4, 1, 0, 0}, Reads, "1111"},
        RleCase {"rows_done_by_a_delta", 8, 2, 2, {2, 1, 0, 2, 0, 9, 0xFF}, Reads, "00/11"},
        RleCase {"no_data", 8, 4, 2, {}, ReadError},
        RleCase {"half_a_code", 8, 4, 2, {4}, ReadError},
        RleCase {"absolute_run_cut", 8, 4, 2, {0, 4, 1, 2}, ReadError},
        RleCase {"absolute_padding_cut", 8, 4, 2, {0, 3, 1, 2, 3}, ReadError},
        RleCase {"delta_cut", 8, 4, 2, {0, 2, 1}, ReadError},
        RleCase {"stored_top_down", 8, 4, -2, {0, 1}, NotValid}),
    [](const auto &info) { return std::string(info.param.name); });

// Sizes beyond the limits are refused from the header alone; sizes within them still need
// their rows in the file, which is checked before the picture is allocated.
struct LimitCase
{
    const char *name;
    int width, height;
    Outcome outcome;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class Limits : public testing::TestWithParam<LimitCase>
{ };

TEST_P(Limits, AreCheckedBeforeAllocating)
{
    const LimitCase &c = GetParam();
    // The file is a bare 54-byte header without pixels. A size within the limits therefore ends in
    // ReadError, for want of rows, while one beyond them ends in NotValid, which tells the two
    // checks apart.
    const Outcome outcome = decode(bmpFile(c.width, c.height, 32, 0, {}, {}));
    EXPECT_EQ(outcome, c.outcome) << name(outcome);
}

// Each pair sits on either side of a limit: 32768 for a side, and 16384 x 16384 = 268435456 pixels
// for the area. The side cases are one pixel thin so that the area cannot be what refuses them.
// Negative heights count by their magnitude.
INSTANTIATE_TEST_SUITE_P(Sides, Limits,
                         testing::Values(LimitCase {"widest", 32768, 1, ReadError},
                                         LimitCase {"too_wide", 32769, 1, NotValid},
                                         LimitCase {"tallest", 1, 32768, ReadError},
                                         LimitCase {"too_tall", 1, 32769, NotValid},
                                         LimitCase {"too_tall_top_down", 1, -32769, NotValid},
                                         LimitCase {"most_pixels", 16384, 16384, ReadError},
                                         LimitCase {"too_many_pixels", 16384, 16385, NotValid},
                                         LimitCase {"too_many_top_down", 16385, -16384, NotValid}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BmpReader, FailuresCarryTheUserMessages)
{
    TBitmap b;
    const std::string missing = (std::filesystem::path(TOVRIK_BINARY_DIR) / "no such.bmp").string();
    // Runs a load and returns the text of its failure. The explicit return type copies that text
    // into a string before the exception that owns it is destroyed, and "no failure" makes an
    // unexpected success fail the comparison.
    auto message = [&](auto &&load) -> std::string {
        try {
            load();
        } catch (const platform::Error &e) {
            return e.what();
        }
        return "no failure";
    };
    EXPECT_EQ(message([&] { b.LoadFromFile(missing); }), "Cannot open file " + missing);
    // A folder exists but is no readable file; it has to give the same message as a missing file,
    // not a read error.
    EXPECT_EQ(message([&] { b.LoadFromFile(TOVRIK_DATA_DIR); }),
              std::string("Cannot open file ") + TOVRIK_DATA_DIR);
    // At 18 bytes this is longer than the 14-byte file header, so the wrong signature is what
    // decides, not a lack of data.
    const Bytes notBmp = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(message([&] { b.LoadFromMemory(notBmp.data(), notBmp.size()); }),
              "Bitmap image is not valid");
    EXPECT_EQ(message([&] { b.LoadFromMemory(notBmp.data(), 0); }), "Stream read error");
    // A null pointer with a nonzero length is expected to end like an empty stream.
    EXPECT_EQ(message([&] { b.LoadFromMemory(nullptr, 100); }), "Stream read error");
    // None of the five failed loads may have left anything in the bitmap, which started out empty.
    EXPECT_TRUE(b.Empty());
}
