// Placeholder until the BMP reader and writer land.
#include "bitmap.h"
#include "errors.h"
#include "filestream.h"

namespace platform {

void TBitmap::LoadFromFile(const std::string &path)
{
    // The file is opened first, so an error from opening it comes before InvalidGraphic.
    FileReader reader(path);
    throw InvalidGraphic();
}

void TBitmap::LoadFromMemory(const std::uint8_t *, std::size_t)
{
    throw InvalidGraphic();
}

void TBitmap::SaveToFile(const std::string &path) const
{
    // Runs before the path is used; as SaveToMemory throws here, nothing is written.
    const auto data = SaveToMemory();
    writeWholeFile(path, data.data(), data.size());
}

std::vector<std::uint8_t> TBitmap::SaveToMemory() const
{
    throw InvalidGraphic();
}

} // namespace platform
