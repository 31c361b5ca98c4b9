#include "image/picture.h"

#include "image/pngreader.h"
#include "image/pngsignature.h"

#include "platform/errors.h"
#include "platform/filestream.h"

#include <optional>
#include <utility>
#include <vector>

namespace image {

namespace {

enum class PictureKind { Bmp, Png, Other };

PictureKind kindOf(const std::uint8_t *start, std::size_t count)
{
    if (hasPngSignature(start, count))
        return PictureKind::Png;
    if (count >= 2 && start[0] == 'B' && start[1] == 'M')
        return PictureKind::Bmp;
    return PictureKind::Other;
}

PictureKind pictureKind(const std::string &path)
{
    platform::FileReader reader(path);
    std::uint8_t start[PngSignatureSize] = {};
    return kindOf(start, reader.read(start, sizeof start));
}

// The largest BMP within the reader's limits (2^28 pixels of 32 bits) with room for its headers
// and colour table; what a pipe brings beyond that is no picture tvk reads.
constexpr std::uint64_t MaxStreamedPictureBytes = (std::uint64_t(1) << 30) + (1 << 20);

Picture fromPng(PngPicture png)
{
    return {std::move(png.bitmap), png.transparent};
}

// Runs `read`, so that the failures of the picture readers, which know no file names, name the
// picture's file.
template<typename Read> Picture namingFile(const std::string &path, Read read)
{
    try {
        return read();
    } catch (const platform::InvalidGraphic &error) {
        if (!error.file().empty())
            throw;
        throw platform::InvalidGraphic(path);
    } catch (const platform::ReadError &error) {
        if (!error.file().empty())
            throw;
        // Without a reason of the system's, the data ended before the picture did.
        throw platform::ReadError(path,
                                  error.reason().empty() ? "the file ends early" : error.reason());
    }
}

} // namespace

bool isPictureFile(const std::string &path)
{
    return pictureKind(path) != PictureKind::Other;
}

bool isPicture(const std::vector<std::uint8_t> &bytes)
{
    return kindOf(bytes.data(), bytes.size()) != PictureKind::Other;
}

std::vector<std::uint8_t> readStreamStart(platform::FileReader &reader)
{
    std::vector<std::uint8_t> start(PngSignatureSize);
    start.resize(reader.read(start.data(), start.size()));
    return start;
}

std::vector<std::uint8_t> readStreamRest(platform::FileReader &reader,
                                         std::vector<std::uint8_t> start)
{
    std::optional<std::vector<std::uint8_t>> rest
        = platform::readToEnd(reader, MaxStreamedPictureBytes - start.size());
    if (!rest)
        throw platform::InvalidGraphic(reader.path());
    if (start.empty())
        return std::move(*rest);
    start.insert(start.end(), rest->begin(), rest->end());
    return start;
}

Picture decodePicture(std::vector<std::uint8_t> &&bytes, const std::string &path)
{
    return namingFile(path, [&] {
        if (hasPngSignature(bytes.data(), bytes.size()))
            return fromPng(decodePng(bytes.data(), bytes.size()));
        Picture picture;
        // the rows stay in the block they were read into
        picture.bitmap.LoadFromMemory(std::move(bytes));
        return picture;
    });
}

Picture readPicture(const std::string &path)
{
    platform::FileReader reader(path);
    if (reader.regular()) {
        // Told apart by the first bytes, then read by the picture's own reader, which for a BMP
        // reads only what the picture needs.
        return namingFile(path, [&] {
            std::uint8_t start[PngSignatureSize] = {};
            if (kindOf(start, reader.read(start, sizeof start)) == PictureKind::Png)
                return fromPng(readPngFile(path));
            Picture picture;
            picture.bitmap.LoadFromFile(path);
            return picture;
        });
    }
    // A pipe or a device is read once, and only when its first bytes are a picture's.
    std::vector<std::uint8_t> start = readStreamStart(reader);
    if (!isPicture(start))
        throw platform::InvalidGraphic(path);
    return decodePicture(readStreamRest(reader, std::move(start)), path);
}

} // namespace image
