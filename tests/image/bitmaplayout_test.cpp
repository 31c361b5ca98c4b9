// Where a bitmap's rows lie: in the block a file was read into, or in a block of the bitmap's
// own. Whatever the layout, scan lines, pixels, copies, equality and saving are the same.
#include "bmpbytes.h"

#include "image/bitmap.h"
#include "image/bmpreader.h"
#include "platform/errors.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// AddressSanitizer reserves its shadow memory up front and stops the program on an allocation it
// cannot make, so a cap on the address space tells nothing there.
#if defined(__SANITIZE_ADDRESS__)
#define TOVRIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVRIK_ADDRESS_SANITIZER 1
#endif
#endif

using namespace bmptest;
using image::TBitmap;

namespace {

// A picture whose every row differs, written by this program's writer.
TBitmap pattern(int width, int height, int bpp)
{
    std::vector<std::uint32_t> table;
    if (bpp <= 8)
        for (std::uint32_t i = 0; i < (1u << bpp); ++i)
            table.push_back(i * 0x010305u & 0xFFFFFF);
    TBitmap b(width, height, bpp, table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.SetPixel(x, y, std::uint32_t(x * 7 + y * 13) * (bpp <= 8 ? 1u : 0x010203u));
    return b;
}

// The same pixels as 32-bit rows, from a 24-bit file of the writer.
Bytes widen32(const Bytes &file24, int width, int height)
{
    const std::size_t offBits = 54;
    const std::size_t stride24 = (std::size_t(width) * 3 + 3) / 4 * 4;
    Bytes out(file24.begin(), file24.begin() + offBits);
    put16(out, BiBitCount, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *p = file24.data() + offBits + std::size_t(y) * stride24 + 3 * x;
            out.insert(out.end(), {p[0], p[1], p[2], 0xA5});
        }
    return out;
}

// The writer stores rows bottom-up; the same rows top-down, with the height negated.
Bytes topDown(const Bytes &bottomUp, int height, std::size_t stride)
{
    const std::size_t offBits = bottomUp[BfOffBits] | (bottomUp[BfOffBits + 1] << 8);
    Bytes out(bottomUp.begin(), bottomUp.begin() + std::ptrdiff_t(offBits));
    put32(out, BiHeight, std::uint32_t(-height));
    for (int y = height - 1; y >= 0; --y) {
        const auto row = bottomUp.begin() + std::ptrdiff_t(offBits + std::size_t(y) * stride);
        out.insert(out.end(), row, row + std::ptrdiff_t(stride));
    }
    return out;
}

// A file in the running test's own folder: CTest runs the cases in parallel, and may run them
// beside another CTest.
std::string writeFile(const testsupport::ScratchFolder &folder, const std::string &name,
                      const Bytes &bytes)
{
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

struct LayoutCase
{
    int bpp;
    bool topDown;
};

class RowLayout : public testing::TestWithParam<LayoutCase>
{ };

TEST_P(RowLayout, FileRowsStayWhereTheyLieAndReadAsFromMemory)
{
    const testsupport::ScratchFolder scratch;
    const LayoutCase c = GetParam();
    const int width = 37, height = 5;
    const TBitmap original = pattern(width, height, c.bpp);
    Bytes file = original.SaveToMemory();
    if (c.bpp == 32)
        file = widen32(file, width, height);
    const int savedBpp = c.bpp;
    const std::size_t stride = (std::size_t(width) * std::size_t(savedBpp) + 31) / 32 * 4;
    if (c.topDown)
        file = topDown(file, height, stride);

    TBitmap fromCopy;
    fromCopy.LoadFromMemory(file.data(), file.size());
    EXPECT_EQ(fromCopy.RowStride(), std::ptrdiff_t(fromCopy.RowBytes()));

    Bytes handedOver = file;
    const std::uint8_t *block = handedOver.data();
    TBitmap adopted;
    adopted.LoadFromMemory(std::move(handedOver));
    EXPECT_TRUE(handedOver.empty()); // NOLINT(bugprone-use-after-move): taken over on success

    const std::string path = writeFile(scratch, "layout.bmp", file);
    TBitmap fromFile;
    fromFile.LoadFromFile(path);
    std::filesystem::remove(path);

    // Uncompressed rows stay in the block the file was read into (32-bit ones narrowed there).
    const std::size_t offBits = file[BfOffBits] | (file[BfOffBits + 1] << 8);
    const std::size_t top = c.topDown ? 0 : std::size_t(height - 1) * stride;
    EXPECT_EQ(adopted.ScanLine(0), block + offBits + top);
    for (const TBitmap *b : {&adopted, &fromFile})
        EXPECT_EQ(b->RowStride(), c.topDown ? std::ptrdiff_t(stride) : -std::ptrdiff_t(stride));
    for (const TBitmap *b : {&fromCopy, &adopted, &fromFile}) {
        EXPECT_EQ(*b, original);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(b->Pixel(x, y), original.Pixel(x, y)) << x << "," << y;
        EXPECT_EQ(b->SaveToMemory(), original.SaveToMemory());
        EXPECT_EQ(b->BitsPerPixel(), c.bpp);
    }

    // A copy has rows of its own, one after the other, and changing it leaves the original be.
    TBitmap copy = fromFile;
    EXPECT_EQ(copy.RowStride(), std::ptrdiff_t(copy.RowBytes()));
    EXPECT_EQ(copy, fromFile);
    copy.SetPixel(3, 4, 1);
    fromFile.SetPixel(3, 4, 2);
    EXPECT_NE(copy.Pixel(3, 4), fromFile.Pixel(3, 4));
    EXPECT_NE(copy, fromFile);
}

INSTANTIATE_TEST_SUITE_P(Formats, RowLayout,
                         testing::Values(LayoutCase {1, false}, LayoutCase {1, true},
                                         LayoutCase {4, false}, LayoutCase {8, false},
                                         LayoutCase {8, true}, LayoutCase {24, false},
                                         LayoutCase {24, true}, LayoutCase {32, false},
                                         LayoutCase {32, true}),
                         [](const auto &info) {
                             return std::to_string(info.param.bpp) + "bit"
                                 + (info.param.topDown ? "_top_down" : "_bottom_up");
                         });

TEST(RowLayout, DecodedFormatsHandOverTheirBytesAsWell)
{
    // 16-bit rows are decoded into a block of the bitmap's own.
    Bytes file = bmpFile(2, 1, 16, 0, {}, {0x1F, 0x00, 0x00, 0x7C});
    TBitmap b;
    b.LoadFromMemory(std::move(file));
    EXPECT_TRUE(file.empty()); // NOLINT(bugprone-use-after-move): taken over on success
    EXPECT_EQ(b.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(b.Pixel(1, 0), 0x0000FFu);
    EXPECT_EQ(b.RowStride(), 6);
}

// Run-length rows go into the handed-over bytes, after the codes.
TEST(RowLayout, RunLengthRowsFollowTheirCodes)
{
    const Bytes file = bmpFile(4, 2, 8, 1, table({0, 1, 2}), {4, 1, 0, 0, 2, 2, 0, 1});
    TBitmap copied;
    copied.LoadFromMemory(file.data(), file.size());
    image::TBitmap::PixelBuffer bytes {Bytes(file)};
    const TBitmap handedOver = image::decodeBmp(std::move(bytes));
    EXPECT_EQ(handedOver, copied);
    EXPECT_EQ(handedOver.PixelIndex(0, 1), 1u);
    EXPECT_EQ(handedOver.PixelIndex(1, 0), 2u);
    EXPECT_EQ(handedOver.PixelIndex(3, 0), 0u);
}

// Run-length codes read from a regular file longer than a window are streamed through one
// window: every piece of the codes must come out whole wherever a window ends, and a file must
// read as the same bytes in memory do.
constexpr std::size_t Window = image::BmpLimits::WindowBytes;

// An absolute run of `n` pixels (3 to 255), index (first + i) % 4, with its code and padding.
Bytes absoluteRun(int bpp, int n, int first)
{
    Bytes run = {0, std::uint8_t(n)};
    for (int i = 0; i < n; ++i) {
        const auto v = std::uint8_t((first + i) % 4);
        if (bpp == 8)
            run.push_back(v);
        else if (i % 2 == 0)
            run.push_back(std::uint8_t(v << 4));
        else
            run.back() |= v;
    }
    if (run.size() % 2)
        run.push_back(0);
    return run;
}

Bytes rleFile(int width, int height, int bpp, const Bytes &codes, std::size_t gap = 0)
{
    Bytes extra = table({0, 0x0000FF, 0x00FF00, 0xFF0000});
    extra.resize(extra.size() + gap); // bytes between the colour table and the codes
    return bmpFile(width, height, bpp, bpp == 8 ? 1 : 2, extra, codes, 4);
}

struct Loaded
{
    Outcome outcome;
    TBitmap bitmap;
};

Loaded loadFile(const std::string &path)
{
    Loaded l {Outcome::Reads, {}};
    try {
        l.bitmap.LoadFromFile(path);
    } catch (const platform::InvalidGraphic &) {
        l.outcome = Outcome::NotValid;
    } catch (const platform::ReadError &) {
        l.outcome = Outcome::ReadError;
    }
    return l;
}

// The same bytes loaded from a file and from memory: the same outcome, the same picture.
void expectFileReadsAsMemory(const Bytes &file, const std::string &label)
{
    SCOPED_TRACE(label);
    Loaded fromMemory {Outcome::Reads, {}};
    fromMemory.outcome = decode(file, &fromMemory.bitmap);
    const testsupport::ScratchFolder scratch;
    const std::string path = writeFile(scratch, label + ".bmp", file);
    const Loaded fromFile = loadFile(path);
    EXPECT_EQ(fromFile.outcome, fromMemory.outcome) << name(fromFile.outcome);
    EXPECT_EQ(fromFile.bitmap, fromMemory.bitmap);
}

// One piece of codes placed so that the first window ends `split` bytes into it.
struct CrossingCase
{
    const char *name;
    int bpp;
    Bytes piece; // on the second row from the bottom, at its left edge
    std::size_t split;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const CrossingCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowEnd : public testing::TestWithParam<CrossingCase>
{ };

TEST_P(WindowEnd, FallsInsideAPiece)
{
    const testsupport::ScratchFolder scratch;
    const CrossingCase &c = GetParam();
    const int width = 256, height = 3;
    // The bottom row: the cursor moved past the right edge, then runs of one pixel there, which
    // place nothing, as many as put the piece where the window ends inside it. Then the piece,
    // a run on the row the cursor is on, the end of the bitmap.
    const Bytes before = {0, 2, 255, 0, 0, 2, 255, 0};
    const Bytes after = {3, 1, 0, 1};
    const std::size_t gap = c.split % 2; // codes are whole 16-bit words: the gap sets the parity
    const std::size_t codesAt = 54 + 16 + gap;
    const std::size_t pieceAt = Window - c.split;
    ASSERT_EQ((pieceAt - codesAt - before.size() - 2) % 2, 0u);
    const std::size_t padding = (pieceAt - codesAt - before.size() - 2) / 2;

    auto codes = [&](std::size_t runs) {
        Bytes b = before;
        for (std::size_t i = 0; i < runs; ++i)
            append(b, {1, 3});
        append(b, {0, 0}); // line end
        b.insert(b.end(), c.piece.begin(), c.piece.end());
        b.insert(b.end(), after.begin(), after.end());
        return b;
    };
    const Bytes file = rleFile(width, height, c.bpp, codes(padding), gap);
    ASSERT_GT(file.size(), Window);
    ASSERT_EQ(file[pieceAt], c.piece[0]);

    // The same codes without the padding: a short file, read in one piece.
    TBitmap expected;
    ASSERT_EQ(decode(rleFile(width, height, c.bpp, codes(0)), &expected), Outcome::Reads);
    const std::string path = writeFile(scratch, "crossing.bmp", file);
    const Loaded got = loadFile(path);
    std::filesystem::remove(path);
    ASSERT_EQ(got.outcome, Outcome::Reads) << name(got.outcome);
    EXPECT_EQ(got.bitmap, expected);
    TBitmap fromMemory;
    ASSERT_EQ(decode(file, &fromMemory), Outcome::Reads);
    EXPECT_EQ(fromMemory, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, WindowEnd,
    testing::Values(CrossingCase {"run_at_the_window_start", 8, {5, 2}, 0},
                    CrossingCase {"run_code_split", 8, {5, 2}, 1},
                    CrossingCase {"line_end_split", 8, {0, 0, 2, 3}, 1},
                    CrossingCase {"end_of_bitmap_split", 8, {0, 1}, 1},
                    CrossingCase {"delta_code_split", 8, {0, 2, 7, 1}, 1},
                    CrossingCase {"delta_after_its_code", 8, {0, 2, 7, 1}, 2},
                    CrossingCase {"delta_offsets_split", 8, {0, 2, 7, 1}, 3},
                    CrossingCase {"absolute_at_the_window_start", 8, absoluteRun(8, 255, 1), 0},
                    CrossingCase {"absolute_code_split", 8, absoluteRun(8, 255, 1), 1},
                    CrossingCase {"absolute_after_its_code", 8, absoluteRun(8, 255, 1), 2},
                    CrossingCase {"absolute_first_pixel", 8, absoluteRun(8, 255, 1), 3},
                    CrossingCase {"absolute_middle", 8, absoluteRun(8, 255, 1), 130},
                    CrossingCase {"absolute_before_its_padding", 8, absoluteRun(8, 255, 1), 257},
                    CrossingCase {"absolute_odd_split", 8, absoluteRun(8, 7, 2), 5},
                    CrossingCase {"rle4_absolute_middle", 4, absoluteRun(4, 255, 1), 65},
                    CrossingCase {"rle4_absolute_last_byte", 4, absoluteRun(4, 255, 3), 129}),
    [](const auto &info) { return std::string(info.param.name); });

// Many windows of codes: a tall picture whose every row has an absolute run of its own length,
// a run, codes that place nothing (deltas of zero, runs past the right edge) and a line end, and
// every tenth row only its line end. Cut anywhere, the file still reads as its bytes in memory.
TEST(WindowEnd, ManyWindowsOfCodes)
{
    const testsupport::ScratchFolder scratch;
    const int width = 64, height = 5000;
    for (const int bpp : {8, 4}) {
        Bytes codes;
        for (int r = 0; r < height; ++r) {
            if (r % 10 != 9) {
                const Bytes run = absoluteRun(bpp, 3 + r % 53, r);
                codes.insert(codes.end(), run.begin(), run.end());
                append(codes, {std::uint8_t(1 + r % 7), std::uint8_t(bpp == 8 ? 2 : 0x22)});
                for (int i = 0; i < r % 3; ++i)
                    append(codes, {0, 2, 0, 0});
                append(codes, {0, 2, 100, 0, 5, 1});
            }
            append(codes, {0, 0});
        }
        append(codes, {0, 1});
        const Bytes file = rleFile(width, height, bpp, codes);
        ASSERT_GT(file.size(), 2 * Window);
        const std::string path = writeFile(scratch, std::to_string(bpp) + ".bmp", file);
        const Loaded got = loadFile(path);
        std::filesystem::remove(path);
        ASSERT_EQ(got.outcome, Outcome::Reads) << name(got.outcome);
        TBitmap fromMemory;
        ASSERT_EQ(decode(file, &fromMemory), Outcome::Reads);
        EXPECT_EQ(got.bitmap, fromMemory);
        // Each row's absolute run starts with its own index; the line-end rows stay index 0.
        for (int r = 0; r < height; ++r) {
            const int y = height - 1 - r;
            ASSERT_EQ(got.bitmap.PixelIndex(0, y), r % 10 == 9 ? 0u : unsigned(r % 4)) << r;
            ASSERT_EQ(got.bitmap.PixelIndex(width - 1, y), 0u) << r;
        }

        for (const std::size_t cut : {Window - 1, Window + 1, file.size() / 2, file.size() - 3})
            expectFileReadsAsMemory(Bytes(file.begin(), file.begin() + std::ptrdiff_t(cut)),
                                    std::to_string(bpp) + "-cut-" + std::to_string(cut));
    }
}

// Codes that start beyond the first window: the bytes before them are read and dropped.
TEST(WindowEnd, CodesAfterALongGap)
{
    const testsupport::ScratchFolder scratch;
    const Bytes codes = {4, 1, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
    TBitmap expected;
    ASSERT_EQ(decode(rleFile(4, 2, 8, codes), &expected), Outcome::Reads);
    for (const std::size_t gap : {Window, 3 * Window + 1}) {
        const Bytes file = rleFile(4, 2, 8, codes, gap);
        const std::string path = writeFile(scratch, "gap.bmp", file);
        const Loaded got = loadFile(path);
        std::filesystem::remove(path);
        ASSERT_EQ(got.outcome, Outcome::Reads) << gap;
        EXPECT_EQ(got.bitmap, expected) << gap;
        expectFileReadsAsMemory(Bytes(file.begin(), file.end() - 3), "gap-cut");
    }
}

TEST(RowLayout, AFailedHandOverKeepsTheBytesAndTheBitmap)
{
    TBitmap b(1, 1, 24);
    b.SetPixel(0, 0, 0x123456);
    const TBitmap before = b;
    for (Bytes file : {Bytes {'B', 'M', 0}, bmpFile(4, 4, 8, 0, {}, {1, 2, 3}),
                       bmpFile(4, 1, 8, 1, {}, {4, 1})}) {
        const Bytes kept = file;
        EXPECT_THROW(b.LoadFromMemory(std::move(file)), platform::Error);
        EXPECT_EQ(file, kept); // NOLINT(bugprone-use-after-move): not taken on failure
        EXPECT_EQ(b, before);
    }
}

// A file longer than the reader ever takes is refused before anything is read or allocated.
TEST(RowLayout, AFileBeyondTheInputLimitIsNotValid)
{
    const testsupport::ScratchFolder scratch;
    const Bytes head = pattern(2, 2, 8).SaveToMemory();
    const std::string path = writeFile(scratch, "too-long.bmp", head);
    std::filesystem::resize_file(path, std::uintmax_t(image::BmpLimits::MaxFileBytes) + 1);
    TBitmap b;
    EXPECT_THROW(b.LoadFromFile(path), platform::InvalidGraphic);
    std::filesystem::remove(path);
}

#if defined(__linux__) && !defined(TOVRIK_ADDRESS_SANITIZER)
// The address space this process has mapped, from /proc/self/statm.
std::uint64_t addressSpaceInUse()
{
    unsigned long long pages = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

// An allocation the system refuses makes the picture one this reader cannot take, never a
// crash, and leaves the bitmap (and handed-over bytes) as they were. The loads run in a child
// process whose address space is capped a little above what it already uses, well below the
// block each picture needs: the file's block of a large uncompressed file, the decoded block
// of a run-length file of a few bytes, and of one whose codes stream through a window.
TEST(RefusedAllocationDeathTest, IsNotValid)
{
    const testsupport::ScratchFolder scratch;
    const int side = 8192; // 64 MiB of 8-bit pixels
    const Bytes rle = bmpFile(side, side, 8, 1, table({0, 0xFFFFFF}), {2, 1, 0, 1});
    const std::string rlePath = writeFile(scratch, "rle.bmp", rle);
    Bytes longCodes;
    while (longCodes.size() <= image::BmpLimits::WindowBytes)
        append(longCodes, {0, 2, 0, 0}); // deltas that move nowhere
    append(longCodes, {2, 1, 0, 1});
    const std::string longRlePath = writeFile(
        scratch, "long-rle.bmp", bmpFile(side, side, 8, 1, table({0, 0xFFFFFF}), longCodes));
    const int big = 4096; // 48 MiB of 24-bit rows, a hole in the file
    const std::string bigPath = writeFile(scratch, "big.bmp", bmpFile(big, big, 24, 0, {}, {}));
    std::filesystem::resize_file(bigPath, 54 + std::uintmax_t(big) * big * 3);

    struct Load
    {
        const char *name;
        std::function<void(TBitmap &)> load;
    };
    const Load loads[] = {
        {"run-length file", [&](TBitmap &b) { b.LoadFromFile(rlePath); }},
        {"run-length file longer than a window", [&](TBitmap &b) { b.LoadFromFile(longRlePath); }},
        {"run-length copied from memory",
         [&](TBitmap &b) { b.LoadFromMemory(rle.data(), rle.size()); }},
        {"run-length handed over",
         [&](TBitmap &b) {
             Bytes bytes = rle;
             try {
                 b.LoadFromMemory(std::move(bytes));
             } catch (...) {
                 if (bytes != rle) // NOLINT(bugprone-use-after-move): not taken on failure
                     std::fprintf(stderr, "the handed-over bytes changed\n");
                 throw;
             }
         }},
        {"large uncompressed file", [&](TBitmap &b) { b.LoadFromFile(bigPath); }},
    };
    auto loadCapped = [&] {
        rlimit cap {};
        ::getrlimit(RLIMIT_AS, &cap);
        const rlim_t wanted = addressSpaceInUse() + (std::uint64_t(16) << 20);
        cap.rlim_cur = cap.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, cap.rlim_max);
        if (::setrlimit(RLIMIT_AS, &cap) != 0) {
            std::fprintf(stderr, "no cap on the address space\n");
            std::_Exit(2);
        }
        int failures = 0;
        for (const Load &l : loads) {
            TBitmap b(1, 1, 24);
            b.SetPixel(0, 0, 0x123456);
            const TBitmap before = b;
            try {
                l.load(b);
                std::fprintf(stderr, "%s: loaded\n", l.name);
                ++failures;
            } catch (const platform::InvalidGraphic &) {
                if (!(b == before)) {
                    std::fprintf(stderr, "%s: the bitmap changed\n", l.name);
                    ++failures;
                }
            } catch (...) {
                std::fprintf(stderr, "%s: not InvalidGraphic\n", l.name);
                ++failures;
            }
        }
        std::fflush(stderr);
        std::_Exit(failures == 0 ? 0 : 1);
    };
    EXPECT_EXIT(loadCapped(), testing::ExitedWithCode(0), "^$");

    // Without the cap the same files load.
    for (const Load &l : loads) {
        TBitmap b;
        EXPECT_NO_THROW(l.load(b)) << l.name;
    }
    std::filesystem::remove(rlePath);
    std::filesystem::remove(longRlePath);
    std::filesystem::remove(bigPath);
}
#endif

#ifndef _WIN32
// A picture that comes through a pipe or a named pipe is read to its end: such inputs report no
// size, and one read may bring only part of the data.
class NotARegularFile : public testing::TestWithParam<bool>
{ };

TEST_P(NotARegularFile, LoadsTheSameAsTheFile)
{
    const testsupport::ScratchFolder scratch;
    const bool named = GetParam();
    // Larger than a pipe holds at once.
    const Bytes file = pattern(320, 300, 24).SaveToMemory();
    const std::string regular = writeFile(scratch, "through-a-pipe.bmp", file);
    TBitmap fromFile;
    fromFile.LoadFromFile(regular);
    std::filesystem::remove(regular);

    std::string path;
    int writeEnd = -1;
    int readEnd = -1;
    if (named) {
        path = writeFile(scratch, "fifo.bmp", {});
        std::filesystem::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << errno;
        // Opened for reading and writing, so that it has a writer before the reader opens it
        // and reaches its end only when that writer closes.
        writeEnd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    } else {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
        path = "/dev/fd/" + std::to_string(readEnd);
    }
    ASSERT_GE(writeEnd, 0);
    std::thread writer([&] {
        // In small pieces, so that the reader sees many short reads.
        for (std::size_t at = 0; at < file.size(); at += 1000) {
            const std::size_t n = std::min<std::size_t>(1000, file.size() - at);
            if (::write(writeEnd, file.data() + at, n) != ssize_t(n))
                break;
        }
        ::close(writeEnd);
    });
    TBitmap fromPipe;
    EXPECT_NO_THROW(fromPipe.LoadFromFile(path));
    writer.join();
    if (readEnd >= 0)
        ::close(readEnd);
    if (named)
        std::filesystem::remove(path);
    EXPECT_EQ(fromPipe, fromFile);
}

INSTANTIATE_TEST_SUITE_P(Inputs, NotARegularFile, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "fifo" : "pipe"; });

TEST(NotARegularFile, AnEmptyPipeIsAStreamThatEndedEarly)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    TBitmap b;
    EXPECT_THROW(b.LoadFromFile("/dev/fd/" + std::to_string(ends[0])), platform::ReadError);
    ::close(ends[0]);
}

#endif

} // namespace
