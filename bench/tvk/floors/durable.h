// What the floor programs share: reading a whole file, and writing one as durably as tvk does
// (a temporary beside it made with O_EXCL, fsync, rename over the name, fsync of the folder).
// Plain C++ on POSIX, none of the project's code: these programs are the anchors tvk's commands
// are measured against.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace floors {

[[noreturn]] inline void fail(const char *what, const std::string &path)
{
    std::fprintf(stderr, "%s: %s: %s\n", what, path.c_str(), std::strerror(errno));
    std::exit(1);
}

// The whole file, read into a block of its size that nothing writes before the read does.
struct Bytes
{
    std::unique_ptr<unsigned char[]> block;
    std::size_t size = 0;
    const unsigned char *data() const { return block.get(); }
};

inline Bytes readFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    { };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        fail("open", path);
    Bytes bytes {std::unique_ptr<unsigned char[]>(new unsigned char[std::size_t(st.st_size)]),
                 std::size_t(st.st_size)};
    std::size_t done = 0;
    while (done < bytes.size) {
        const ssize_t n = ::read(fd, bytes.block.get() + done, bytes.size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("read", path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

inline void writeFileDurably(const std::string &path, const void *data, std::size_t size)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        fail("open", folder);
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761u;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = "." + name + ".";
        for (int i = 0; i < 6; ++i, seed = seed * 6364136223846793005u + 1442695040888963407u)
            temp += Letters[(seed >> 33) % (sizeof Letters - 1)];
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            fail("create", temp);
    }
    const auto *bytes = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("write", temp);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        fail("write", temp);
    if (::renameat(dir, temp.c_str(), dir, name.c_str()) != 0)
        fail("rename", path);
    ::fsync(dir);
    ::close(dir);
}

} // namespace floors
