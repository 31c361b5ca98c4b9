// The PNG reader against pictures of every colour type and bit depth built here, the BMP
// Suite's reference PNGs, and a table of damaged files.
#include "image/pngreader.h"
#include "tests/support/pngbytes.h"

#include "image/bitmap.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace pngtest;

namespace {

// A picture whose samples run through their whole range, differently in every channel.
Picture samplePicture(int colorType, int depth, int width = 13, int height = 11)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.colorType = colorType;
    p.depth = depth;
    const int channels = channelsOf(colorType);
    const unsigned top = (1u << depth) - 1;
    std::mt19937 random(unsigned(colorType * 100 + depth));
    if (colorType == Palette) {
        for (unsigned i = 0; i <= top; ++i)
            p.palette.push_back(std::uint32_t(random()) & 0xFFFFFF);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                std::uint32_t value = std::uint32_t(x * 7 + y * 5 + c * 3) % (top + 1);
                if (depth == 16)
                    value = (value * 0x0101 + std::uint32_t(random())) & 0xFFFF;
                p.samples.push_back(std::uint16_t(value));
            }
        }
    }
    return p;
}

// The colour (0x00BBGGRR) a reader has to give for pixel (x, y), alpha ignored.
std::uint32_t expectedColor(const Picture &p, int x, int y)
{
    if (p.colorType == Palette) {
        const std::uint32_t rgb = p.palette[p.sample(x, y, 0)];
        return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    }
    if (p.colorType == Grey || p.colorType == GreyAlpha) {
        const std::uint32_t v = widened(p.sample(x, y, 0), p.depth);
        return v | (v << 8) | (v << 16);
    }
    return std::uint32_t(widened(p.sample(x, y, 0), p.depth))
        | (std::uint32_t(widened(p.sample(x, y, 1), p.depth)) << 8)
        | (std::uint32_t(widened(p.sample(x, y, 2), p.depth)) << 16);
}

void expectPixels(const Picture &p, const image::TBitmap &bitmap)
{
    ASSERT_EQ(bitmap.Width(), p.width);
    ASSERT_EQ(bitmap.Height(), p.height);
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x)
            ASSERT_EQ(bitmap.Pixel(x, y), expectedColor(p, x, y)) << "at " << x << "," << y;
    }
}

image::PngPicture decode(const Bytes &bytes)
{
    return image::decodePng(bytes.data(), bytes.size());
}

} // namespace

TEST(PngReader, ReadsEveryColourTypeAndBitDepthInterlacedOrNot)
{
    const struct
    {
        int colorType;
        std::vector<int> depths;
    } formats[] = {
        {Grey, {1, 2, 4, 8, 16}}, {Rgb, {8, 16}},  {Palette, {1, 2, 4, 8}},
        {GreyAlpha, {8, 16}},     {Rgba, {8, 16}},
    };
    for (const auto &format : formats) {
        for (const int depth : format.depths) {
            for (const bool interlaced : {false, true}) {
                // Odd sizes leave some Adam7 passes with part columns or none at all.
                for (const auto &[w, h] :
                     {std::pair {13, 11}, std::pair {1, 1}, std::pair {3, 2}, std::pair {320, 9}}) {
                    SCOPED_TRACE(testing::Message()
                                 << "colour type " << format.colorType << ", " << depth << " bits, "
                                 << w << "x" << h << (interlaced ? ", interlaced" : ""));
                    Picture p = samplePicture(format.colorType, depth, w, h);
                    p.interlaced = interlaced;
                    const auto picture = decode(encode(p, 3));
                    expectPixels(p, picture.bitmap);
                    // Samples of the alpha channel run through their range, so some are not
                    // opaque; other pictures are opaque.
                    const bool alpha = format.colorType == GreyAlpha || format.colorType == Rgba;
                    EXPECT_EQ(picture.transparent, alpha);
                }
            }
        }
    }
}

TEST(PngReader, KeepsTheTopByteOfSixteenBitSamples)
{
    Picture p;
    p.width = 3;
    p.height = 1;
    p.colorType = Rgb;
    p.depth = 16;
    // 0x12FF would round to 0x13; the top byte is 0x12.
    p.samples = {0x12FF, 0x0080, 0xFFFF, 0x0000, 0x00FF, 0x8000, 0xFF00, 0x7FFF, 0x0100};
    const auto picture = decode(encode(p));
    EXPECT_EQ(picture.bitmap.Pixel(0, 0), 0xFF0012u);
    EXPECT_EQ(picture.bitmap.Pixel(1, 0), 0x800000u);
    EXPECT_EQ(picture.bitmap.Pixel(2, 0), 0x017FFFu);
}

TEST(PngReader, IgnoresAlphaButTellsThatThePictureIsNotOpaque)
{
    // A transparent pixel keeps its colour: the toolbar has no transparency to show it with.
    Picture rgba;
    rgba.width = 2;
    rgba.height = 1;
    rgba.colorType = Rgba;
    rgba.samples = {10, 20, 30, 255, 40, 50, 60, 0};
    auto picture = decode(encode(rgba));
    EXPECT_TRUE(picture.transparent);
    EXPECT_EQ(picture.bitmap.Pixel(1, 0), 0x3C3228u);

    rgba.samples[7] = 255;
    EXPECT_FALSE(decode(encode(rgba)).transparent);

    // tRNS: a palette entry with alpha below 255 counts only when a pixel uses it.
    Picture indexed;
    indexed.width = 2;
    indexed.height = 1;
    indexed.colorType = Palette;
    indexed.palette = {0x112233, 0x445566, 0x778899};
    indexed.transparency = {255, 255, 0};
    indexed.samples = {0, 1};
    picture = decode(encode(indexed));
    EXPECT_FALSE(picture.transparent);
    indexed.samples = {0, 2};
    picture = decode(encode(indexed));
    EXPECT_TRUE(picture.transparent);
    EXPECT_EQ(picture.bitmap.Pixel(1, 0), 0x998877u);

    // tRNS of a grey picture names one grey value as transparent.
    Picture grey;
    grey.width = 2;
    grey.height = 1;
    grey.colorType = Grey;
    grey.samples = {7, 9};
    grey.transparency = {0, 9};
    EXPECT_TRUE(decode(encode(grey)).transparent);
    grey.transparency = {0, 8};
    EXPECT_FALSE(decode(encode(grey)).transparent);
}

TEST(PngReader, ReadsTheBmpSuiteReferencesAsTheirBmpFiles)
{
    // Drawn from the same pixels as the suite's BMP files: both readers agree on every pixel.
    // (The other references differ from their BMPs in the low bits of some colours, which
    // the toolbar's RGB565 drops; the command tests build toolbars of them.)
    for (const char *name : {"pal1", "pal1bg", "pal4", "rgb24"}) {
        SCOPED_TRACE(name);
        const std::string dir = TOVRIK_DATA_DIR "/bmpsuite/";
        const auto png = image::readPngFile(dir + "html/" + name + ".png");
        image::TBitmap bmp;
        bmp.LoadFromFile(dir + "g/" + name + ".bmp");
        ASSERT_EQ(png.bitmap.Width(), bmp.Width());
        ASSERT_EQ(png.bitmap.Height(), bmp.Height());
        EXPECT_FALSE(png.transparent);
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                ASSERT_EQ(png.bitmap.Pixel(x, y), bmp.Pixel(x, y)) << x << "," << y;
    }
}

namespace {

enum class Outcome { Invalid, ReadError };

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto &part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// An 8-bit RGB picture of the given size whose data holds only `rows` rows.
Bytes rgbFile(std::uint32_t width, std::uint32_t height, std::size_t rows)
{
    const Bytes raw((std::size_t(width) * 3 + 1) * rows, 0);
    return concat({signature(), chunk("IHDR", header(width, height, 8, Rgb)),
                   chunk("IDAT", deflated(raw)), chunk("IEND", {})});
}

} // namespace

TEST(PngReader, DamagedFilesGiveTheBmpReadersFailures)
{
    const Bytes good = encode(samplePicture(Rgb, 8));
    const Bytes ihdr = chunk("IHDR", header(13, 11, 8, Rgb));
    // Where the good file's chunks lie: signature 8, IHDR 25, then IDAT, then IEND 12.
    const std::size_t idatAt = 8 + 25;
    const std::size_t iendAt = good.size() - 12;
    const auto damaged = [&good](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] ^= value;
        return bytes;
    };
    const auto cut = [&good](std::size_t size) {
        return Bytes(good.begin(), good.begin() + std::ptrdiff_t(size));
    };
    const Bytes idat
        = Bytes(good.begin() + std::ptrdiff_t(idatAt), good.begin() + std::ptrdiff_t(iendAt));
    const Bytes iend = chunk("IEND", {});
    Picture indexed = samplePicture(Palette, 8, 4, 4);
    indexed.palette.resize(20); // indices up to 255 are used

    const struct
    {
        const char *name;
        Bytes bytes;
        Outcome outcome;
    } cases[] = {
        {"a BMP file's start", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, Outcome::Invalid},
        {"a damaged signature", damaged(1, 0x20), Outcome::Invalid},
        {"nothing but part of a signature", cut(4), Outcome::ReadError},
        {"nothing but the signature", cut(8), Outcome::ReadError},
        {"cut inside the header chunk", cut(20), Outcome::ReadError},
        {"cut inside the image data", cut(idatAt + 30), Outcome::ReadError},
        {"cut before the end chunk", cut(iendAt), Outcome::ReadError},
        {"the header's checksum wrong", damaged(8 + 21, 1), Outcome::Invalid},
        {"the image data's checksum wrong", damaged(iendAt - 1, 1), Outcome::Invalid},
        {"the compressed data damaged", damaged(idatAt + 8 + 1, 0xFF), Outcome::Invalid},
        {"no image data", concat({signature(), ihdr, iend}), Outcome::Invalid},
        {"image data before the header", concat({signature(), idat, ihdr, iend}), Outcome::Invalid},
        {"width 0", concat({signature(), chunk("IHDR", header(0, 11, 8, Rgb)), idat, iend}),
         Outcome::Invalid},
        {"RGB of 4 bits", concat({signature(), chunk("IHDR", header(13, 11, 4, Rgb)), idat, iend}),
         Outcome::Invalid},
        {"colour type 5", concat({signature(), chunk("IHDR", header(13, 11, 8, 5)), idat, iend}),
         Outcome::Invalid},
        {"interlace method 2",
         concat({signature(), chunk("IHDR", header(13, 11, 8, Rgb, 2)), idat, iend}),
         Outcome::Invalid},
        {"a palette picture without a palette",
         concat({signature(), chunk("IHDR", header(13, 11, 8, Palette)), idat, iend}),
         Outcome::Invalid},
        {"an unknown critical chunk",
         concat({signature(), ihdr, chunk("QUUX", {1, 2}), idat, iend}), Outcome::Invalid},
        {"fewer rows of data than the height", rgbFile(13, 11, 5), Outcome::ReadError},
        // The limits are the BMP reader's, and the header alone decides: these files hold
        // no pixels at all.
        {"wider than 32768", rgbFile(32769, 1, 0), Outcome::Invalid},
        {"taller than 32768", rgbFile(1, 32769, 0), Outcome::Invalid},
        {"more than 2^28 pixels", rgbFile(16384, 16385, 0), Outcome::Invalid},
        {"2^28 pixels, within the limits, but no data", rgbFile(16384, 16384, 0),
         Outcome::ReadError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.bytes);
            ADD_FAILURE() << "read without a failure";
        } catch (const platform::InvalidGraphic &error) {
            EXPECT_EQ(c.outcome, Outcome::Invalid) << error.what();
            EXPECT_STREQ(error.what(), "Bitmap image is not valid");
        } catch (const platform::ReadError &error) {
            EXPECT_EQ(c.outcome, Outcome::ReadError) << error.what();
            EXPECT_STREQ(error.what(), "Stream read error");
        }
    }
    // Indices beyond the palette read as black, as the BMP reader reads them.
    const auto beyond = decode(encode(indexed));
    EXPECT_EQ(beyond.bitmap.Pixel(0, 0), expectedColor(indexed, 0, 0));
    EXPECT_EQ(beyond.bitmap.Pixel(3, 3), 0u);

    // Extra bytes after the end chunk are not part of the picture.
    Bytes trailing = good;
    trailing.push_back(0);
    EXPECT_NO_THROW(decode(trailing));
}

TEST(PngReader, EveryCutOfAGoodFileFailsAsTheBmpReaderDoes)
{
    for (const bool interlaced : {false, true}) {
        Picture p = samplePicture(Rgba, 16, 9, 7);
        p.interlaced = interlaced;
        const Bytes good = encode(p, 4);
        for (std::size_t size = 0; size < good.size(); ++size) {
            SCOPED_TRACE(size);
            EXPECT_THROW(image::decodePng(good.data(), size), platform::ReadError);
        }
    }
}

TEST(PngReader, ReadsFilesAndRefusesWhatItCannotOpen)
{
    EXPECT_THROW(image::readPngFile("/nonexistent/picture.png"), platform::FileOpenError);
}
