// The file writer on POSIX systems: a regular file is replaced by a temporary beside it, renamed
// over it at the commit, where that keeps the file as it was; anything else is written in place
// or as it is. The contract is in platform/filestream.h.
#include "filestream_posix.h"

#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::posix {

namespace {

// The seed of the temporaries' names: from the system's entropy, or where that fails from the
// clock and the process (a name taken already only costs another try). Not std::random_device,
// whose set-up asks the processor what it has, which a virtual machine answers slowly.
std::uint64_t nameSeed()
{
    std::uint64_t seed = 0;
    if (::getentropy(&seed, sizeof seed) == 0)
        return seed;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::uint64_t(now) ^ (std::uint64_t(::getpid()) << 32);
}

} // namespace

std::string temporaryName(const std::string &name, long nameMax)
{
    static thread_local std::mt19937_64 random {nameSeed()};
    constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::size_t room = nameMax > 8 ? std::size_t(nameMax - 8) : 0;
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size()
           && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    std::string temp = "." + name.substr(0, keep) + ".";
    for (int i = 0; i < 6; ++i)
        temp += Letters[random() % (sizeof Letters - 1)];
    return temp;
}

} // namespace platform::posix

namespace platform {

using namespace posix;

namespace {

bool clearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool sameInode(const FileStatus &a, const FileStatus &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool refusesNewFiles(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// Where the opened file lies, found from the descriptor itself: the kernel has resolved every
// link on the way.
std::optional<Entry> realEntryOf(int fd, const std::string &path)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string real(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), real.data(), real.size());
    if (n > 0 && std::size_t(n) < real.size() && real.front() == '/') {
        real.resize(std::size_t(n));
        return splitPath(real);
    }
    // Without /proc, a name that is not a link is its own entry.
    FileStatus st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return splitPath(path);
    return std::nullopt;
}

} // namespace

FileWriter::Target::~Target()
{
    discard();
}

void FileWriter::Target::discard() noexcept
{
    SignalsHeld held;
    closeQuietly(fd);
    if (!temp.empty())
        ::unlinkat(folder, temp.c_str(), 0);
    temp.clear();
    unlistTemporary(tempSlot);
    if (created && folder >= 0)
        ::unlinkat(folder, name.c_str(), 0);
    created = false;
    unlistTemporary(createdSlot);
    closeQuietly(folder);
}

bool FileWriter::Target::createTemporary(mode_t mode)
{
    long nameMax = ::fpathconf(folder, _PC_NAME_MAX);
    if (nameMax <= 0 || nameMax > NAME_MAX)
        nameMax = NAME_MAX;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryName(name, nameMax);
        SignalsHeld held;
        fd = ::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                      mode);
        if (fd >= 0) {
            temp = candidate;
            tempSlot = listTemporary(folder, temp);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

FileWriter::FileWriter(const std::string &path)
    : m_path(path)
    , m_target(std::make_unique<Target>())
{
    Target &t = *m_target;
    bool madeThroughLink = false;
    t.path = path;
    if (const int own = descriptorFor(path, STDOUT_FILENO); own >= 0) {
        t.fd = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
        if (t.fd < 0)
            throw FileCreateError(path, systemErrorText(errno));
        return;
    }
    if (path.empty())
        throw FileCreateError(path, systemErrorText(ENOENT));
    if (path.back() == '/')
        throw FileCreateError(path, systemErrorText(EISDIR));
    installInterruptHandlers();

    // The existing file, through the kernel's own resolution of links. Opened without waiting:
    // a named pipe that nobody reads cannot be created.
    t.fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (t.fd < 0) {
        if (errno == ENXIO)
            throw FileCreateError(path, "a named pipe that nobody reads");
        if (errno != ENOENT)
            throw FileCreateError(path, systemErrorText(errno)); // a folder, no right, a loop
        FileStatus link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // A link to nothing: a plain create makes the file it points to, and so do we.
            t.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
            if (t.fd < 0)
                throw FileCreateError(path, systemErrorText(errno));
            madeThroughLink = true;
        } else {
            // A new file: the temporary goes into the folder the name is in.
            const Entry entry = splitPath(path);
            t.folder = ::open(entry.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            t.name = entry.name;
            if (t.folder < 0)
                throw FileCreateError(path, systemErrorText(errno));
            if (!t.createTemporary(0666))
                throw FileCreateError(path, systemErrorText(errno));
            t.mode = Target::Mode::Replace;
            return;
        }
    }

    FileStatus st {};
    if (::fstat(t.fd, &st) != 0 || !clearNonBlocking(t.fd))
        throw FileCreateError(path, systemErrorText(errno));
    if (!S_ISREG(st.st_mode))
        return; // a device, a pipe: written as it is

    // An existing regular file: replaced by a temporary where that keeps it as it was.
    t.mode = Target::Mode::InPlace;
    const std::optional<Entry> real = realEntryOf(t.fd, path);
    if (real && st.st_nlink == 1) {
        t.folder = ::open(real->folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        t.name = real->name;
        FileStatus there {};
        if (t.folder >= 0 && ::fstatat(t.folder, t.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(there.st_mode) && sameInode(there, st)) {
            if (madeThroughLink) {
                // Listed so that an interruption removes the file made through the link, too.
                SignalsHeld held;
                t.created = true;
                t.createdSlot = listTemporary(t.folder, t.name);
            }
            const int file = t.fd;
            t.fd = -1;
            if (t.createTemporary(0600)) {
                FileStatus made {};
                const bool owned = ::fstat(t.fd, &made) == 0
                    && ((made.st_uid == st.st_uid && made.st_gid == st.st_gid)
                        || ::fchown(t.fd, st.st_uid, st.st_gid) == 0);
                if (owned && ::fchmod(t.fd, st.st_mode & 07777) == 0) {
                    ::close(file);
                    t.mode = Target::Mode::Replace;
                    return;
                }
                // The owner cannot be kept: the file is written in place instead.
                SignalsHeld held;
                closeQuietly(t.fd);
                ::unlinkat(t.folder, t.temp.c_str(), 0);
                t.temp.clear();
                unlistTemporary(t.tempSlot);
            } else if (!refusesNewFiles(errno)) {
                const int error = errno;
                ::close(file);
                throw FileCreateError(path, systemErrorText(error));
            }
            t.fd = file;
        }
    }
    // In place: the old contents go at the first write, as with a plain create.
    t.truncatePending = !madeThroughLink;
}

FileWriter::~FileWriter() = default;

void FileWriter::write(const void *buffer, std::size_t count)
{
    Target &t = *m_target;
    if (t.fd < 0)
        throw WriteError(m_path);
    if (t.truncatePending) {
        if (::ftruncate(t.fd, 0) != 0) {
            const int error = errno;
            t.discard();
            throw WriteError(m_path, systemErrorText(error));
        }
        t.truncatePending = false;
    }
    const auto *in = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(t.fd, in + done, std::min<std::size_t>(count - done, SSIZE_MAX));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            t.discard();
            throw WriteError(m_path, systemErrorText(error));
        }
        done += static_cast<std::size_t>(n);
    }
}

void FileWriter::commit()
{
    Target &t = *m_target;
    if (t.fd < 0)
        throw WriteError(m_path);
    if (t.truncatePending)
        write(nullptr, 0);
    bool ok = true;
    errno = 0;
    switch (t.mode) {
    case Target::Mode::Stream:
        ok = ::close(t.fd) == 0;
        t.fd = -1;
        break;
    case Target::Mode::InPlace:
        ok = ::fsync(t.fd) == 0;
        ok = ::close(t.fd) == 0 && ok;
        t.fd = -1;
        break;
    case Target::Mode::Replace: {
        ok = ::fsync(t.fd) == 0;
        ok = ::close(t.fd) == 0 && ok;
        t.fd = -1;
        SignalsHeld held;
        if (ok && ::renameat(t.folder, t.temp.c_str(), t.folder, t.name.c_str()) == 0) {
            t.temp.clear();
            unlistTemporary(t.tempSlot);
            t.created = false;
            unlistTemporary(t.createdSlot);
            // The rename itself reaches the disk with the folder.
            ::fsync(t.folder);
        } else {
            ok = false;
        }
        break;
    }
    }
    if (!ok) {
        const int error = errno;
        t.discard();
        throw WriteError(m_path, error ? systemErrorText(error) : std::string());
    }
    t.created = false;
    t.discard();
}

} // namespace platform
