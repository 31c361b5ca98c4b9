// The file streams on POSIX systems. The writer's contract is in filestream.h.
#include "filestream.h"

#include "errors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using FileStatus = struct stat;

void closeQuietly(int &fd) noexcept
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool clearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

struct Entry
{
    std::string folder;
    std::string name;
};

// "a/b/c" is c in a/b; "c" is c in "."; "/c" is c in "/".
Entry splitPath(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

bool sameInode(const FileStatus &a, const FileStatus &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---- Interruptions ----
//
// A temporary that exists is listed in a slot, so that SIGINT, SIGTERM or SIGHUP can remove it
// before the process ends. The handler only reads the slots and calls unlinkat, which is safe in
// a signal handler; a slot's name is written before its folder is published.

struct Slot
{
    std::atomic<bool> taken {false};
    std::atomic<int> folder {-1};
    char name[NAME_MAX + 1] = {};
};

Slot slots[8];
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndDie(int signal)
{
    for (Slot &slot : slots) {
        const int folder = slot.folder.load();
        if (folder >= 0)
            ::unlinkat(folder, slot.name, 0);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Installed once, on the first file created, and only where the program left the default:
// a program that handles or ignores these signals itself keeps its choice.
void installInterruptHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : InterruptSignals) {
            struct sigaction current
            { };
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction handler
            { };
            handler.sa_handler = removeTemporariesAndDie;
            sigemptyset(&handler.sa_mask);
            handler.sa_flags = SA_RESTART;
            ::sigaction(signal, &handler, nullptr);
        }
        // A file size limit fails the write (EFBIG) instead of ending the process.
        struct sigaction current
        { };
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
    });
}

// Holds the interrupt signals back while a temporary comes into being or goes away, so that it
// is never there without being listed.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : InterruptSignals)
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &m_before);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

private:
    sigset_t m_before;
};

// Lists `name` in `folder`; returns the slot, or -1 when all are taken (the file is then only
// unprotected against interruptions).
int listTemporary(int folder, const std::string &name)
{
    for (int i = 0; i < int(std::size(slots)); ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].folder.store(folder);
        return i;
    }
    return -1;
}

void unlistTemporary(int &slot) noexcept
{
    if (slot < 0)
        return;
    slots[slot].folder.store(-1);
    slots[slot].taken.store(false);
    slot = -1;
}

// ---- Temporaries ----

// ".NAME.XXXXXX", with NAME cut (at a character boundary) so that the whole fits the folder's
// name limit.
std::string temporaryName(const std::string &name, long nameMax)
{
    static thread_local std::mt19937_64 random {std::random_device {}()};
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

} // namespace

// ---- Reading ----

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
    if (path == StandardStreamName) {
        m_handle->fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_handle->fd < 0)
            throw FileOpenError(path);
        return;
    }
    // Opened without waiting, so that a named pipe with no writer cannot hang the program in
    // open(); reads then block as usual (and a pipe without a writer simply reads as empty).
    m_handle->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    FileStatus st {};
    if (m_handle->fd < 0 || ::fstat(m_handle->fd, &st) != 0 || S_ISDIR(st.st_mode)
        || !clearNonBlocking(m_handle->fd))
        throw FileOpenError(path);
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
            throw ReadError();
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
        throw ReadError();
    return static_cast<std::uint64_t>(st.st_size);
}

// ---- Writing ----

struct FileWriter::Target
{
    enum class Mode { Stream, InPlace, Replace };

    Mode mode = Mode::Stream;
    int fd = -1; // what the data goes to: the stream, the file itself, or the temporary
    int folder = -1; // Replace: the real file's folder
    std::string name; // Replace: the real file's name in that folder
    std::string temp; // Replace: the temporary's name in that folder
    int tempSlot = -1;
    // A file this writer made through a link that led nowhere is removed again on failure.
    bool created = false;
    int createdSlot = -1;

    ~Target() { discard(); }

    void discard() noexcept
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

    // Creates the temporary in `folder`; false with errno set when the folder refuses it.
    bool createTemporary(mode_t mode)
    {
        long nameMax = ::fpathconf(folder, _PC_NAME_MAX);
        if (nameMax <= 0 || nameMax > NAME_MAX)
            nameMax = NAME_MAX;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = temporaryName(name, nameMax);
            SignalsHeld held;
            fd = ::openat(folder, candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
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
};

namespace {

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

FileWriter::FileWriter(const std::string &path)
    : m_path(path)
    , m_target(std::make_unique<Target>())
{
    Target &t = *m_target;
    bool madeThroughLink = false;
    if (path == StandardStreamName) {
        t.fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (t.fd < 0)
            throw FileCreateError(path);
        return;
    }
    if (path.empty() || path.back() == '/')
        throw FileCreateError(path);
    installInterruptHandlers();

    // The existing file, through the kernel's own resolution of links. Opened without waiting:
    // a named pipe that nobody reads cannot be created.
    t.fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (t.fd < 0) {
        if (errno != ENOENT)
            throw FileCreateError(path); // a folder, no right, a loop, a pipe nobody reads
        FileStatus link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // A link to nothing: a plain create makes the file it points to, and so do we.
            t.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
            if (t.fd < 0)
                throw FileCreateError(path);
            madeThroughLink = true;
        } else {
            // A new file: the temporary goes into the folder the name is in.
            const Entry entry = splitPath(path);
            t.folder = ::open(entry.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            t.name = entry.name;
            if (t.folder < 0 || !t.createTemporary(0666))
                throw FileCreateError(path);
            t.mode = Target::Mode::Replace;
            return;
        }
    }

    FileStatus st {};
    if (::fstat(t.fd, &st) != 0 || !clearNonBlocking(t.fd))
        throw FileCreateError(path);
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
                ::close(file);
                throw FileCreateError(path);
            }
            t.fd = file;
        }
    }
    // In place: the old contents go now, as with a plain create.
    if (!madeThroughLink && ::ftruncate(t.fd, 0) != 0)
        throw FileCreateError(path);
}

FileWriter::~FileWriter() = default;

void FileWriter::write(const void *buffer, std::size_t count)
{
    Target &t = *m_target;
    if (t.fd < 0)
        throw WriteError();
    const auto *in = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(t.fd, in + done, std::min<std::size_t>(count - done, SSIZE_MAX));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            t.discard();
            throw WriteError();
        }
        done += static_cast<std::size_t>(n);
    }
}

void FileWriter::commit()
{
    Target &t = *m_target;
    if (t.fd < 0)
        throw WriteError();
    bool ok = true;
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
        t.discard();
        throw WriteError();
    }
    t.created = false;
    t.discard();
}

// ---- Identity ----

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

} // namespace

// Interim: standard streams are not looked at yet.
FileRelation relationOf(const std::string &a, FileUse, const std::string &b, FileUse)
{
    if (a == StandardStreamName || b == StandardStreamName)
        return FileRelation::Different;
    const Identity x = identityOf(a);
    const Identity y = identityOf(b);
    const bool same
        = x.exists == y.exists && x.device == y.device && x.inode == y.inode && x.name == y.name;
    return same ? FileRelation::SameFile : FileRelation::Different;
}

bool sameFile(const std::string &a, FileUse useA, const std::string &b, FileUse useB)
{
    return relationOf(a, useA, b, useB) != FileRelation::Different;
}

// Interim: one after the other.
void writeFilesTogether(const std::vector<OutputFile> &files)
{
    std::vector<std::unique_ptr<FileWriter>> writers;
    for (const OutputFile &file : files)
        writers.push_back(std::make_unique<FileWriter>(file.path));
    for (std::size_t i = 0; i < files.size(); ++i)
        writers[i]->write(files[i].data, files[i].size);
    for (auto &writer : writers)
        writer->commit();
}

} // namespace platform
