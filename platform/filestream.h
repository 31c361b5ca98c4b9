#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The two ways this program uses files: reading an existing file, and creating one. Paths are
// the UTF-8 names the user chose; no path is ever composed from file content.
namespace platform {

// An existing file opened for reading only.
class FileReader
{
public:
    // Throws FileOpenError when the file cannot be opened (missing, no right, a folder).
    explicit FileReader(const std::string &path);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Reads up to `count` bytes; returns how many arrived (fewer only at the end of the file).
    std::size_t read(void *buffer, std::size_t count);
    // Reads exactly `count` bytes or throws ReadError.
    void readExact(void *buffer, std::size_t count);
    // The file's size in bytes at the time of the call.
    std::uint64_t size() const;
    // Moves the read position to `offset` from the start.
    void seek(std::uint64_t offset);

    const std::string &path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
};

// Reads the whole file; throws FileOpenError, or ReadError when it is larger than `maxBytes`.
std::vector<std::uint8_t> readWholeFile(const std::string &path, std::uint64_t maxBytes);

// A file created for writing. Everything goes to a temporary file in the target's folder, which
// replaces the target only when commit() has written and closed it; a writer destroyed without a
// commit, or a failed commit, removes the temporary and leaves whatever stood under the name
// before untouched. Every write is checked.
class FileWriter
{
public:
    // Throws FileCreateError when the file cannot be created there (missing folder, no right to
    // write, the name is a folder or a read-only file).
    explicit FileWriter(const std::string &path);
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Writes all `count` bytes or throws WriteError.
    void write(const void *buffer, std::size_t count);
    // Flushes, closes and puts the file in place; throws WriteError on failure.
    void commit();

    const std::string &path() const { return m_path; }

private:
    void discard() noexcept;

    std::string m_path; // the name the user chose
    std::string m_target; // where the data lands (the end of a symbolic link)
    std::string m_temp;
    int m_fd = -1;
    unsigned m_mode = 0;
};

// Creates `path` with exactly `size` bytes of `data`, through a FileWriter.
void writeWholeFile(const std::string &path, const void *data, std::size_t size);

} // namespace platform
