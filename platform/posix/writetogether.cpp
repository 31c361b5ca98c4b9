// Several outputs of one command put in place together on POSIX systems (writeFilesTogether):
// each old file keeps a second name until the last new one is in place, so that a failure or an
// interruption can put every one back.
#include "filestream_posix.h"

#include "platform/errors.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

using namespace posix;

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
