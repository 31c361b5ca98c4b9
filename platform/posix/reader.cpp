// The file reader on POSIX systems.
#include "filestream_posix.h"

#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {

using namespace posix;

struct FileReader::Handle
{
    int fd = -1;
    bool regular = false;

    ~Handle() { closeQuietly(fd); }
};

FileReader::FileReader(const std::string &path)
    : m_path(path)
    , m_handle(std::make_unique<Handle>())
{
    // "-" is read where standard input stands. A name of a descriptor ("/dev/stdin") is opened
    // as any name: the same pipe, or the same file from its start.
    if (path == StandardStreamName) {
        m_handle->fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_handle->fd < 0)
            throw FileOpenError(path, systemErrorText(errno));
        return;
    }
    // A named pipe is opened as any reader opens one: open() waits for its writer.
    m_handle->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_handle->fd < 0)
        throw FileOpenError(path, systemErrorText(errno));
    FileStatus st {};
    if (::fstat(m_handle->fd, &st) != 0)
        throw FileOpenError(path, systemErrorText(errno));
    if (S_ISDIR(st.st_mode))
        throw FileOpenError(path, systemErrorText(EISDIR));
    m_handle->regular = S_ISREG(st.st_mode);
}

FileReader::~FileReader() = default;

std::size_t FileReader::read(void *buffer, std::size_t count)
{
    auto *out = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n
            = ::read(m_handle->fd, out + done, std::min<std::size_t>(count - done, SSIZE_MAX));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ReadError(m_path, systemErrorText(errno));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool FileReader::regular() const
{
    return m_handle->regular;
}

std::uint64_t FileReader::size() const
{
    if (!m_handle->regular)
        return 0;
    FileStatus st {};
    if (::fstat(m_handle->fd, &st) != 0)
        throw ReadError(m_path, systemErrorText(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

} // namespace platform
