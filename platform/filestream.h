#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The two ways this program uses files: reading an existing file, and creating one. Paths are
// the UTF-8 names the user chose; no path is ever composed from file content. The name "-"
// stands for the process's standard input (FileReader) or standard output (FileWriter), as
// command-line tools use it; the editor's dialogs only ever hand over full paths.
//
// One header, one implementation a system (filestream_posix.cpp, filestream_win.cpp), the same
// contract on both.
namespace platform {

// The name that reads standard input and writes standard output.
inline constexpr const char *StandardStreamName = "-";

// An existing file opened for reading only.
class FileReader
{
public:
    // Throws FileOpenError when the file cannot be opened (missing, no right, a folder). A named
    // pipe is opened without waiting for a writer; with none, it reads as empty.
    explicit FileReader(const std::string &path);
    ~FileReader();
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;

    // Reads up to `count` bytes; returns how many arrived (fewer only at the end of the input).
    // Throws ReadError when the system reports a failure.
    std::size_t read(void *buffer, std::size_t count);
    // Reads exactly `count` bytes or throws ReadError.
    void readExact(void *buffer, std::size_t count);
    // Whether this is a regular file, whose size the file system knows. Anything else (a pipe,
    // a terminal, standard input) has no size to trust and is read to its end.
    bool regular() const;
    // A regular file's size in bytes at the time of the call; 0 for anything else.
    std::uint64_t size() const;

    const std::string &path() const { return m_path; }

    struct Handle;

private:
    std::string m_path;
    std::unique_ptr<Handle> m_handle;
};

// Reads the whole input, at most `maxBytes` of it: a regular file by its size, anything else to
// its end. Throws FileOpenError, or ReadError when there is more than `maxBytes`.
std::vector<std::uint8_t> readWholeFile(const std::string &path, std::uint64_t maxBytes);

// A file created for writing. The contract, which every save of the editor and every output of
// tvk relies on:
//
// - A regular file, existing or new, in a folder that takes new files: everything goes to a
//   temporary in the same folder with a short hidden name (".NAME.XXXXXX", NAME cut so that the
//   whole stays within the folder's name limit). commit() flushes it to the disk, gives it the
//   old file's mode and, where the process may, its owner and group, renames it over the
//   target and flushes the folder. A writer destroyed without a commit, or any failure on the
//   way, removes the temporary and leaves the old file byte for byte as it was.
// - Where a replace by rename would change what the user has - the file has other hard links,
//   its owner or group cannot be given to a new file, or the folder refuses new files while the
//   file itself is writable - the file is written in place: truncated when the writer opens it,
//   then written and flushed, every write checked. A failure in this mode can leave a partial
//   file; it is used only where the safe path cannot keep the file as it was.
// - Anything but a regular file (a character device, a named pipe, a socket, "-"): written as
//   it is, with no temporary and no rename. A named pipe that nobody reads cannot be created
//   (it would wait for ever).
// - Symbolic links are resolved by the system's own open, so that every protection it applies
//   to a plain open (links planted in shared sticky folders) applies here too; the real file is
//   found from what was opened, never by walking links by hand. A loop cannot be created.
// - Interruptions: SIGINT, SIGTERM and SIGHUP while a temporary exists remove it, then end the
//   process as the signal would have; a file size limit (SIGXFSZ) does not end the process but
//   fails the write. After SIGKILL a temporary may stay; its hidden name says what it is.
// - Messages stay the platform's: "Cannot create file %s" when the file cannot be opened or
//   created in any allowed way, "Stream write error" for a failed or short write or a failed
//   flush or rename.
class FileWriter
{
public:
    // Throws FileCreateError when the file cannot be created there (missing folder, no right to
    // write, the name is a folder, a read-only file, a link loop, a pipe nobody reads).
    explicit FileWriter(const std::string &path);
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Writes all `count` bytes or throws WriteError.
    void write(const void *buffer, std::size_t count);
    // Flushes, closes and puts the file in place; throws WriteError on failure.
    void commit();

    const std::string &path() const { return m_path; }

    struct Target;

private:
    std::string m_path; // the name the user chose
    std::unique_ptr<Target> m_target;
};

// Creates `path` with exactly `size` bytes of `data`, through a FileWriter.
void writeWholeFile(const std::string &path, const void *data, std::size_t size);

// Whether two names lead to the same file once the system has resolved them (links, "./",
// other folders' names for the same folder, hard links). A name that does not exist yet is the
// same as another only when both name the same entry of the same folder. "-" is never the same
// as a named file.
bool sameFile(const std::string &a, const std::string &b);

} // namespace platform
