#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The two ways this program uses files: reading an existing file, and creating one. Paths are
// the UTF-8 names the user chose; no path is ever composed from file content. The name "-"
// stands for the process's standard input (FileReader) or standard output (FileWriter), as
// command-line tools use it; the editor's dialogs only ever hand over full paths. A writer
// given a name of one of the process's descriptors ("/dev/stdout", "/proc/self/fd/1") writes
// through that descriptor as it does for "-", so that a redirection into a file, appending or
// not, gets the bytes instead of having the file replaced under it.
//
// One header, one implementation a system (platform/posix/, platform/windows/: a file a role),
// the same contract on both.
namespace platform {

// The name that reads standard input and writes standard output.
inline constexpr const char *StandardStreamName = "-";

// How messages name the file `path` that is read: "standard input" for StandardStreamName, the
// name itself otherwise. The one spelling of standard input in every message.
inline std::string inputName(const std::string &path)
{
    return path == StandardStreamName ? "standard input" : path;
}
// The same for a file that is written: "standard output".
inline std::string outputName(const std::string &path)
{
    return path == StandardStreamName ? "standard output" : path;
}

// An existing file opened for reading only.
class FileReader
{
public:
    // Throws FileOpenError, with the system's reason, when the file cannot be opened (missing,
    // no right, a folder). A named pipe is opened as any program reads one: the open waits until
    // a writer has opened it, so that a pipe is never taken as empty only because its writer
    // has not started yet.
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

// Everything a reader that has read nothing yet holds: a regular file with one read of its size,
// anything else to its end in growing steps. std::nullopt when that is more than `maxBytes`,
// found without reading (a regular file) or after reading one byte beyond the limit. Throws
// ReadError when the system fails a read.
std::optional<std::vector<std::uint8_t>> readToEnd(FileReader &reader, std::uint64_t maxBytes);

// Reads the whole input, at most `maxBytes` of it, as readToEnd does. Throws FileOpenError, or
// ReadError when there is more than `maxBytes`.
std::vector<std::uint8_t> readWholeFile(const std::string &path, std::uint64_t maxBytes);

// One output of writeFilesTogether: its name and its new bytes.
struct OutputFile
{
    std::string path;
    const void *data = nullptr;
    std::size_t size = 0;
};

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
//   file itself is writable - the file is written in place: truncated at the first write (or at
//   commit(), when nothing was written), then written and flushed, every write checked. A
//   failure before the first write leaves it as it was; a failure after it can leave a partial
//   file. This mode is used only where the safe path cannot keep the file as it was.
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
//   flush or rename. Each carries the file and the system's reason (Error::file(), reason()):
//   for a file that another program holds open so that it cannot be replaced (Windows), the
//   reason is "it is in use by another program", and it is known when the writer is made,
//   before any work is done.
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
    friend void writeFilesTogether(const std::vector<OutputFile> &files);

    std::string m_path; // the name the user chose
    std::unique_ptr<Target> m_target;
};

// Creates `path` with exactly `size` bytes of `data`, through a FileWriter.
void writeWholeFile(const std::string &path, const void *data, std::size_t size);

// Several outputs of one command put in place together: when this returns, every file holds
// its new bytes; when it throws, every file holds what it held before, as far as the system
// allows it. Every writer is prepared and checked before anything is changed (FileCreateError,
// with the old files untouched); the new bytes then go to the temporaries, and the
// replacements are made one after the other while each replaced file's old content is kept
// (a hidden link to it beside it on POSIX, ReplaceFileW's backup on Windows), so that a failed
// replacement puts back the ones made before it. Files written in place are written after the
// replaced ones, from their old bytes read first, and streams (pipes, devices, "-") last, as
// what a stream has taken cannot be taken back. SIGINT, SIGTERM or SIGHUP while a stream waits
// for its reader put the replaced files back and remove the new ones before the process ends
// (files written in place keep their new bytes then). Throws WriteError.
void writeFilesTogether(const std::vector<OutputFile> &files);

// How a name given to a program is used: "-" reads standard input and writes standard output.
enum class FileUse { Read, Write };

// How two names given to a program relate once the system has resolved them.
enum class FileRelation {
    Different,
    // The same open stream: both are "-" of the same use, or a name that resolves to that
    // descriptor ("/dev/stdin", "/dev/stdout", "/proc/self/fd/1"), whatever the stream is (a
    // file, a pipe, a terminal). Reading it twice or writing it twice loses data.
    SameStream,
    // The same file: the same device and inode (on Windows, volume serial number and file
    // index), reached through links, other names of its folder, hard links, or a standard
    // stream that is that file ("-" when standard output is redirected to it, also with ">>").
    // A name that does not exist yet is the same as another only when both name the same entry
    // of the same folder (on Windows compared as the system folds names: case, trailing dots
    // and spaces, short names). A named file that is not a standard stream is never the same
    // as a terminal or a pipe.
    SameFile,
};
FileRelation relationOf(const std::string &a, FileUse useA, const std::string &b, FileUse useB);

// Whether two names lead to the same file or stream (relationOf is not Different).
bool sameFile(const std::string &a, FileUse useA, const std::string &b, FileUse useB);

} // namespace platform
