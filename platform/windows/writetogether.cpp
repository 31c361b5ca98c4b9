// Several outputs of one command put in place together on Windows (writeFilesTogether): each
// replaced file's old content is kept by ReplaceFileW under a hidden name until the last new one
// is in place, so that a failure can put every one back.
#include "filestream_windows.h"

#include "platform/process.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using namespace windows;

namespace {

// What the replacements of writeFilesTogether have done, so that it can be undone.
struct Replacement
{
    std::wstring target;
    std::wstring backup; // the old file under a hidden name; empty for a new file
};

// Puts the old files back, the last replacement first. The caller holds the temporaries' lock.
void undo(std::vector<Replacement> &done)
{
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (it->backup.empty()) {
            ::DeleteFileW(it->target.c_str());
        } else if (::MoveFileExW(it->backup.c_str(), it->target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            forgetTemporary(it->backup);
        }
    }
    done.clear();
}

// A name for the old file beside it that nothing has.
std::wstring backupNameFor(const std::wstring &target)
{
    const Entry entry = splitPath(target);
    std::wstring candidate;
    for (int attempt = 0; attempt < 100; ++attempt) {
        candidate = entry.folder + temporaryName(entry.name);
        if (::GetFileAttributesW(candidate.c_str()) == INVALID_FILE_ATTRIBUTES
            && ::GetLastError() == ERROR_FILE_NOT_FOUND)
            break;
    }
    return candidate; // where none could be told free, ReplaceFileW refuses the one taken
}

} // namespace

void writeFilesTogether(const std::vector<OutputFile> &files)
{
    using Mode = FileWriter::Target::Mode;
    std::vector<FileWriter::Target> targets(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        targets[i].prepare(files[i].path);

    // The old bytes of the files written in place, to put back if a later step fails.
    std::vector<std::optional<std::string>> old(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (targets[i].mode == Mode::InPlace)
            old[i] = targets[i].oldBytes();
    }

    // The new bytes into the temporaries, on the disk before anything is replaced.
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileWriter::Target &t = targets[i];
        if (t.mode != Mode::Replace)
            continue;
        DWORD error = t.put(files[i].data, files[i].size, false);
        if (error == 0)
            error = t.finishTemporary();
        if (error != 0)
            t.fail(error);
    }

    std::vector<Replacement> done;
    // Undoes everything done so far (the replacements, the files written in place up to
    // `inPlaceUpTo`) and removes the temporaries that are left.
    const auto rollBack = [&](std::size_t inPlaceUpTo) {
        for (std::size_t i = 0; i < inPlaceUpTo; ++i) {
            FileWriter::Target &t = targets[i];
            if (t.mode == Mode::InPlace && t.truncated && old[i]) {
                truncate(t.file.get());
                writeAll(t.file.get(), old[i]->data(), old[i]->size());
                ::FlushFileBuffers(t.file.get());
            }
        }
        std::lock_guard lock(temporariesLock);
        undo(done);
    };

    // The replacements, one after the other, each old file kept under a hidden name until all
    // have been made. The interruptions' handler waits meanwhile, so that it never removes an
    // old file that has to be put back.
    std::size_t failed = files.size();
    DWORD failure = 0;
    {
        std::lock_guard lock(temporariesLock);
        for (std::size_t i = 0; i < files.size() && failed == files.size(); ++i) {
            FileWriter::Target &t = targets[i];
            if (t.mode != Mode::Replace)
                continue;
            Replacement step {t.target, {}};
            bool ok;
            if (t.replacesExisting) {
                step.backup = backupNameFor(t.target);
                temporaries().push_back(step.backup);
                ok = ::ReplaceFileW(t.target.c_str(), t.temp.c_str(), step.backup.c_str(),
                                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
            } else {
                // Not over a file that has come meanwhile: that one could not be put back.
                ok = ::MoveFileExW(t.temp.c_str(), t.target.c_str(), MOVEFILE_WRITE_THROUGH);
            }
            if (ok) {
                forgetTemporary(t.temp);
                t.temp.clear();
                done.push_back(step);
                continue;
            }
            failed = i;
            failure = ::GetLastError();
            if (t.replacesExisting) {
                // ReplaceFileW can fail after it has moved the old file to the backup name.
                const bool targetGone
                    = ::GetFileAttributesW(t.target.c_str()) == INVALID_FILE_ATTRIBUTES;
                if (targetGone
                    && ::MoveFileExW(step.backup.c_str(), t.target.c_str(), MOVEFILE_WRITE_THROUGH))
                    forgetTemporary(step.backup);
                else if (::GetFileAttributesW(step.backup.c_str()) == INVALID_FILE_ATTRIBUTES)
                    forgetTemporary(step.backup);
            }
            undo(done);
        }
    }
    if (failed < files.size())
        targets[failed].fail(failure); // the other temporaries go with their writers

    // Then the files written in place, and the streams, whose bytes cannot be taken back.
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileWriter::Target &t = targets[i];
        if (t.mode != Mode::InPlace)
            continue;
        DWORD error = t.put(files[i].data, files[i].size, false);
        if (error == 0 && !::FlushFileBuffers(t.file.get()))
            error = ::GetLastError();
        if (error != 0) {
            rollBack(i + 1);
            t.fail(error);
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileWriter::Target &t = targets[i];
        if (t.mode != Mode::Stream)
            continue;
        const DWORD error = t.put(files[i].data, files[i].size, false);
        if (error != 0) {
            rollBack(files.size());
            if (isClosedPipe(error))
                endAtClosedPipe();
            t.fail(error);
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (targets[i].mode != Mode::Replace && !targets[i].file.close()) {
            const DWORD error = ::GetLastError();
            rollBack(files.size());
            targets[i].fail(error);
        }
    }

    // Everything is in place: the old files go.
    std::lock_guard lock(temporariesLock);
    for (const Replacement &step : done) {
        if (!step.backup.empty()) {
            ::DeleteFileW(step.backup.c_str());
            forgetTemporary(step.backup);
        }
    }
}

} // namespace platform
