// What names stand for on POSIX systems: the process's own descriptors behind names such as
// "/dev/stdout", and the files behind names, for relationOf.
#include "filestream_posix.h"

#include <climits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// The descriptor that a name stands for: "/dev/stdin", "/dev/stdout", "/dev/stderr",
// "/dev/fd/N", "/proc/self/fd/N" and "/proc/PID/fd/N" of this process, also reached through
// links. Such a name is written through the descriptor itself, as "-" is: opened again, a
// redirected file would be replaced, an appending one (">>") too.
std::optional<int> descriptorNamed(std::string path)
{
    const auto number = [](const std::string &text, std::size_t from) -> std::optional<int> {
        if (from >= text.size() || text.size() - from > 9)
            return std::nullopt;
        int value = 0;
        for (std::size_t i = from; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const std::string ownProc = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (int depth = 0; depth < 40; ++depth) {
        if (path == "/dev/stdin")
            return STDIN_FILENO;
        if (path == "/dev/stdout")
            return STDOUT_FILENO;
        if (path == "/dev/stderr")
            return STDERR_FILENO;
        for (const std::string &prefix :
             {std::string("/dev/fd/"), std::string("/proc/self/fd/"), ownProc}) {
            if (path.compare(0, prefix.size(), prefix) == 0)
                if (const auto fd = number(path, prefix.size()))
                    return fd;
        }
        struct stat st
        { };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return std::nullopt;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) >= target.size())
            return std::nullopt;
        target.resize(std::size_t(n));
        if (target.front() != '/') {
            const auto slash = path.find_last_of('/');
            target
                = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = target;
    }
    return std::nullopt;
}

} // namespace

int descriptorFor(const std::string &path, int standard)
{
    if (path == StandardStreamName)
        return standard;
    return descriptorNamed(path).value_or(-1);
}

} // namespace platform::posix

namespace platform {

using namespace posix;

namespace {

struct Identity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // a name not there yet: its entry in the folder (device, inode)
};

Identity identityOf(const std::string &path, int depth = 0)
{
    Identity id;
    FileStatus st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    // A link to nothing names what it would create.
    FileStatus link {};
    if (depth < 40 && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n > 0 && std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            if (target.front() != '/')
                target = splitPath(path).folder + "/" + target;
            return identityOf(target, depth + 1);
        }
    }
    const Entry entry = splitPath(path);
    id.name = entry.name;
    if (::stat(entry.folder.c_str(), &st) == 0) {
        id.device = st.st_dev;
        id.inode = st.st_ino;
    } else {
        id.name = path; // no folder either: only the same text is the same
    }
    return id;
}

// A name as the program uses it: a descriptor of its own (a standard stream), or a named file.
struct Use
{
    int descriptor = -1;
    bool stream = false; // a descriptor that is no regular file: known by its number alone
    Identity file; // a named file, or the regular file a descriptor is open on
};

Use useOf(const std::string &path, FileUse use)
{
    Use result;
    result.descriptor = descriptorFor(path, use == FileUse::Read ? STDIN_FILENO : STDOUT_FILENO);
    if (result.descriptor < 0) {
        result.file = identityOf(path);
        return result;
    }
    FileStatus st {};
    if (::fstat(result.descriptor, &st) == 0 && S_ISREG(st.st_mode)) {
        result.file.exists = true;
        result.file.device = st.st_dev;
        result.file.inode = st.st_ino;
    } else {
        result.stream = true;
    }
    return result;
}

} // namespace

FileRelation relationOf(const std::string &a, FileUse useA, const std::string &b, FileUse useB)
{
    const Use x = useOf(a, useA);
    const Use y = useOf(b, useB);
    if (x.descriptor >= 0 && x.descriptor == y.descriptor)
        return FileRelation::SameStream;
    if (x.stream || y.stream)
        return FileRelation::Different;
    const bool same = x.file.exists == y.file.exists && x.file.device == y.file.device
        && x.file.inode == y.file.inode && x.file.name == y.file.name;
    return same ? FileRelation::SameFile : FileRelation::Different;
}

} // namespace platform
