#include "filestream.h"

#include "errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using FileStatus = struct stat;

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The file a plain create would write: the end of a chain of symbolic links.
std::string resolveLinks(const std::string &path)
{
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        FileStatus st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n <= 0)
            return current;
        link.resize(static_cast<std::size_t>(n));
        current = link.front() == '/' ? link : folderOf(current) + "/" + link;
    }
    return current;
}

unsigned currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

FileReader::FileReader(const std::string &path)
    : m_path(path)
{
    // Opened without waiting, so that a named pipe with no writer cannot hang the program in
    // open(); reads then block as usual (and a pipe without a writer simply reads as empty).
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    FileStatus st {};
    const bool ok = m_fd >= 0 && ::fstat(m_fd, &st) == 0 && !S_ISDIR(st.st_mode)
        && ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (!ok) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        throw FileOpenError(path);
    }
}

FileReader::~FileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t FileReader::read(void *buffer, std::size_t count)
{
    auto *out = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ReadError();
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void FileReader::readExact(void *buffer, std::size_t count)
{
    if (read(buffer, count) != count)
        throw ReadError();
}

std::uint64_t FileReader::size() const
{
    FileStatus st {};
    if (::fstat(m_fd, &st) != 0)
        throw ReadError();
    return static_cast<std::uint64_t>(st.st_size);
}

void FileReader::seek(std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(LLONG_MAX)
        || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
        throw ReadError();
}

std::vector<std::uint8_t> readWholeFile(const std::string &path, std::uint64_t maxBytes)
{
    FileReader reader(path);
    const std::uint64_t size = reader.size();
    if (size > maxBytes)
        throw ReadError();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    data.resize(reader.read(data.data(), data.size()));
    return data;
}

FileWriter::FileWriter(const std::string &path)
    : m_path(path)
    , m_target(resolveLinks(path))
{
    FileStatus st {};
    if (m_path.empty() || m_path.back() == '/')
        throw FileCreateError(path);
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw FileCreateError(path);
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe cannot be replaced; it is written in place, as a plain create
            // would. Opened without waiting: a named pipe that nobody reads cannot be created.
            m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
            if (m_fd < 0 || ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK) != 0) {
                discard();
                throw FileCreateError(path);
            }
            return;
        }
        // Replacing must not succeed where a plain create would have failed.
        if (::access(m_target.c_str(), W_OK) != 0)
            throw FileCreateError(path);
        m_mode = st.st_mode & 07777;
    } else {
        m_mode = 0666 & ~currentUmask();
    }

    std::string pattern = m_target + ".XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw FileCreateError(path);
    m_temp = pattern;
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0) {
        discard();
        throw FileCreateError(path);
    }
}

FileWriter::~FileWriter()
{
    discard();
}

void FileWriter::discard() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

void FileWriter::write(const void *buffer, std::size_t count)
{
    if (m_fd < 0)
        throw WriteError();
    const auto *in = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            discard();
            throw WriteError();
        }
        done += static_cast<std::size_t>(n);
    }
}

void FileWriter::commit()
{
    if (m_fd < 0)
        throw WriteError();
    if (m_temp.empty()) {
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!closed)
            throw WriteError();
        return;
    }
    const bool ok = ::fsync(m_fd) == 0 && ::close(m_fd) == 0;
    m_fd = -1;
    if (!ok || ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        discard();
        throw WriteError();
    }
    m_temp.clear();
}

void writeWholeFile(const std::string &path, const void *data, std::size_t size)
{
    FileWriter writer(path);
    writer.write(data, size);
    writer.commit();
}

} // namespace platform
