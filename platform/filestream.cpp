#include "filestream.h"

#include "errors.h"

#include <algorithm>
#include <utility>

// What the file streams do the same way on every system; the rest is in posix/ and windows/.
namespace platform {

void FileReader::readExact(void *buffer, std::size_t count)
{
    if (read(buffer, count) != count)
        throw ReadError(m_path, "the file ends early");
}

std::optional<std::vector<std::uint8_t>> readToEnd(FileReader &reader, std::uint64_t maxBytes)
{
    std::vector<std::uint8_t> data;
    if (reader.regular()) {
        const std::uint64_t size = reader.size();
        if (size > maxBytes)
            return std::nullopt;
        data.resize(static_cast<std::size_t>(size));
        data.resize(reader.read(data.data(), data.size()));
        return data;
    }
    // No size to go by: read to the end in growing steps, one byte past the limit at most, so
    // that a longer input is told from one of exactly the limit.
    std::size_t step = 64 * 1024;
    for (;;) {
        const std::uint64_t room = maxBytes - std::min<std::uint64_t>(maxBytes, data.size()) + 1;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(step, room));
        const std::size_t before = data.size();
        data.resize(before + want);
        const std::size_t got = reader.read(data.data() + before, want);
        data.resize(before + got);
        if (data.size() > maxBytes)
            return std::nullopt;
        if (got < want)
            return data;
        step = std::min<std::size_t>(step * 2, 16 * 1024 * 1024);
    }
}

std::vector<std::uint8_t> readWholeFile(const std::string &path, std::uint64_t maxBytes)
{
    FileReader reader(path);
    std::optional<std::vector<std::uint8_t>> data = readToEnd(reader, maxBytes);
    if (!data)
        throw ReadError();
    return std::move(*data);
}

bool sameFile(const std::string &a, FileUse useA, const std::string &b, FileUse useB)
{
    return relationOf(a, useA, b, useB) != FileRelation::Different;
}

void writeWholeFile(const std::string &path, const void *data, std::size_t size)
{
    FileWriter writer(path);
    writer.write(data, size);
    writer.commit();
}

} // namespace platform
