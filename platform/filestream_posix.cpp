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
    // A kept old file: renamed from `name` back over `target` instead of being removed.
    std::atomic<bool> restore {false};
    char name[NAME_MAX + 1] = {};
    char target[NAME_MAX + 1] = {};
};

// Outputs put in place together list a temporary and a kept old file each.
Slot slots[16];
constexpr int InterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporariesAndDie(int signal)
{
    for (Slot &slot : slots) {
        const int folder = slot.folder.load();
        if (folder < 0)
            continue;
        if (slot.restore.load())
            ::renameat(folder, slot.name, folder, slot.target);
        else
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

// Lists `name` in `folder`, to be removed on an interruption, or with a `target`, to be renamed
// back over it; returns the slot, or -1 when all are taken (the file is then only unprotected
// against interruptions).
int listTemporary(int folder, const std::string &name, const std::string &target = {})
{
    for (int i = 0; i < int(std::size(slots)); ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true))
            continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        std::memcpy(slots[i].target, target.c_str(), target.size() + 1);
        slots[i].restore.store(!target.empty());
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
    slots[slot].restore.store(false);
    slots[slot].taken.store(false);
    slot = -1;
}

// ---- Names of the process's own descriptors ----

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

int descriptorFor(const std::string &path, int standard)
{
    if (path == StandardStreamName)
        return standard;
    return descriptorNamed(path).value_or(-1);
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
    // InPlace: the old contents go at the first write, so that a failure before it keeps them.
    bool truncatePending = false;
    std::string path; // the name the user chose, for messages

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

// ---- Outputs put in place together ----

namespace {

// What puts one output back as it was, made before the output is changed.
struct Undo
{
    enum class Kind { RemoveNew, RestoreKept, RewriteOld };
    Kind kind = Kind::RemoveNew;
    FileWriter::Target *target = nullptr;
    std::string kept; // RestoreKept: the name of the old file beside the new one
    int slot = -1; // the listing that an interruption acts on
    std::vector<char> old; // RewriteOld: the old bytes
};

[[noreturn]] void failWrite(FileWriter::Target &t, int error)
{
    throw WriteError(t.path, error ? systemErrorText(error) : std::string());
}

bool writeAll(int fd, const void *data, std::size_t size)
{
    const auto *in = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, in + done, std::min<std::size_t>(size - done, SSIZE_MAX));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The old file keeps a second name, ".NAME.XXXXXX" beside it, while the new one takes its
// name. A hard link keeps it where it is; where the file system has none, the old file is
// renamed aside first (for the moment between the two renames, the name is missing).
void replaceKeepingOld(FileWriter::Target &t, std::vector<Undo> &undo)
{
    FileStatus there {};
    const bool exists
        = !t.created && ::fstatat(t.folder, t.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    Undo step;
    step.target = &t;
    bool renamedAside = false;
    if (exists) {
        long nameMax = ::fpathconf(t.folder, _PC_NAME_MAX);
        if (nameMax <= 0 || nameMax > NAME_MAX)
            nameMax = NAME_MAX;
        for (int attempt = 0; attempt < 100 && step.kept.empty(); ++attempt) {
            const std::string candidate = temporaryName(t.name, nameMax);
            if (::linkat(t.folder, t.name.c_str(), t.folder, candidate.c_str(), 0) == 0) {
                step.kept = candidate;
            } else if (errno != EEXIST) {
                // No hard links here: the old file is renamed aside, to a name that is free.
                if (::faccessat(t.folder, candidate.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
                    continue;
                if (::renameat(t.folder, t.name.c_str(), t.folder, candidate.c_str()) != 0)
                    failWrite(t, errno);
                step.kept = candidate;
                renamedAside = true;
            }
        }
        if (step.kept.empty())
            failWrite(t, EEXIST);
        step.kind = Undo::Kind::RestoreKept;
        step.slot = listTemporary(t.folder, step.kept, t.name);
    }
    if (::renameat(t.folder, t.temp.c_str(), t.folder, t.name.c_str()) != 0) {
        const int error = errno;
        if (renamedAside)
            ::renameat(t.folder, step.kept.c_str(), t.folder, t.name.c_str());
        else if (!step.kept.empty())
            ::unlinkat(t.folder, step.kept.c_str(), 0);
        unlistTemporary(step.slot);
        failWrite(t, error);
    }
    unlistTemporary(t.tempSlot);
    t.temp.clear();
    if (!exists) {
        // A new file: an interruption or a later failure removes it again.
        step.kind = Undo::Kind::RemoveNew;
        unlistTemporary(t.createdSlot);
        t.created = false;
        step.slot = listTemporary(t.folder, t.name);
    }
    undo.push_back(std::move(step));
    ::fsync(t.folder);
}

// A file written in place: its old bytes are read first, so that a failure can write them back.
void rewriteKeepingOld(FileWriter::Target &t, const OutputFile &file, std::vector<Undo> &undo)
{
    Undo step;
    step.kind = Undo::Kind::RewriteOld;
    step.target = &t;
    const std::string self = "/proc/self/fd/" + std::to_string(t.fd);
    int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (reader < 0)
        reader = ::open(t.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (reader < 0)
        failWrite(t, errno);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(reader);
            failWrite(t, error);
        }
        if (n == 0)
            break;
        step.old.insert(step.old.end(), buffer, buffer + n);
    }
    ::close(reader);
    undo.push_back(std::move(step));
    if (::ftruncate(t.fd, 0) != 0 || ::lseek(t.fd, 0, SEEK_SET) != 0
        || !writeAll(t.fd, file.data, file.size) || ::fsync(t.fd) != 0)
        failWrite(t, errno);
    t.truncatePending = false;
}

void putBack(std::vector<Undo> &undo) noexcept
{
    for (auto step = undo.rbegin(); step != undo.rend(); ++step) {
        FileWriter::Target &t = *step->target;
        switch (step->kind) {
        case Undo::Kind::RemoveNew:
            ::unlinkat(t.folder, t.name.c_str(), 0);
            break;
        case Undo::Kind::RestoreKept:
            ::renameat(t.folder, step->kept.c_str(), t.folder, t.name.c_str());
            break;
        case Undo::Kind::RewriteOld:
            if (::ftruncate(t.fd, 0) == 0 && ::lseek(t.fd, 0, SEEK_SET) == 0
                && writeAll(t.fd, step->old.data(), step->old.size()))
                ::fsync(t.fd);
            break;
        }
        unlistTemporary(step->slot);
        if (t.folder >= 0)
            ::fsync(t.folder);
    }
    undo.clear();
}

} // namespace

void writeFilesTogether(const std::vector<OutputFile> &files)
{
    using Mode = FileWriter::Target::Mode;
    // Every output is prepared, and so checked, before anything the user has is changed.
    std::vector<std::unique_ptr<FileWriter>> writers;
    writers.reserve(files.size());
    for (const OutputFile &file : files)
        writers.push_back(std::make_unique<FileWriter>(file.path));
    const auto targetOf
        = [&](std::size_t i) -> FileWriter::Target & { return *writers[i]->m_target; };

    // The replacements' bytes go to their temporaries and reach the disk.
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileWriter::Target &t = targetOf(i);
        if (t.mode != Mode::Replace)
            continue;
        writers[i]->write(files[i].data, files[i].size);
        const bool flushed = ::fsync(t.fd) == 0;
        const int error = errno;
        if (!flushed || ::close(t.fd) != 0) {
            t.fd = -1;
            failWrite(t, flushed ? errno : error);
        }
        t.fd = -1;
    }

    // Then the changes, each undone again if a later one fails. Replacing and writing regular
    // files takes a moment and is not interrupted; streams come last and may wait for their
    // reader, so an interruption there puts the files back through their listings.
    std::vector<Undo> undo;
    try {
        {
            SignalsHeld held;
            try {
                for (std::size_t i = 0; i < files.size(); ++i)
                    if (targetOf(i).mode == Mode::Replace)
                        replaceKeepingOld(targetOf(i), undo);
                for (std::size_t i = 0; i < files.size(); ++i)
                    if (targetOf(i).mode == Mode::InPlace)
                        rewriteKeepingOld(targetOf(i), files[i], undo);
            } catch (...) {
                putBack(undo);
                throw;
            }
        }
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (targetOf(i).mode != Mode::Stream)
                continue;
            writers[i]->write(files[i].data, files[i].size);
            writers[i]->commit();
        }
    } catch (...) {
        SignalsHeld held;
        putBack(undo);
        throw;
    }

    // All in place: the old files' second names go.
    SignalsHeld held;
    for (Undo &step : undo) {
        FileWriter::Target &t = *step.target;
        if (step.kind == Undo::Kind::RestoreKept)
            ::unlinkat(t.folder, step.kept.c_str(), 0);
        unlistTemporary(step.slot);
        if (step.kind == Undo::Kind::RewriteOld)
            closeQuietly(t.fd);
    }
}

} // namespace platform
