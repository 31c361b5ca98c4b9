#pragma once

// The file streams on Windows, through the wide-character API: the UTF-8 names the program
// works with become UTF-16 here (platform/utf8.h). The writer's contract is in
// platform/filestream.h; what it means on Windows:
//
// - A regular file is replaced by a hidden temporary in its folder (".NAME.XXXXXX"), flushed
//   to the disk (FlushFileBuffers), given the old file's attributes, and put in place by
//   ReplaceFileW, which keeps the old file's security and creation time, or by MoveFileExW
//   (write-through) for a new file.
// - Written in place: a file with other hard links, and a writable file that may not be
//   deleted or whose folder refuses new files.
// - Written as it is: anything the system does not call a disk file (NUL, CON, a pipe) and "-".
// - Links and junctions are resolved by CreateFileW; the real file is found from the opened
//   handle (GetFinalPathNameByHandleW).
// - Interruptions: Ctrl+C, Ctrl+Break and closing the console remove the temporaries before the
//   process ends. A pipe whose reader has gone ends the process quietly (endAtClosedPipe), as
//   SIGPIPE does on POSIX systems.
// - A file that another program holds open so that it cannot be replaced (without sharing it
//   for deletion or for writing) is found when the writer is made, by opening it with the
//   rights a replacement needs: "it is in use by another program".
//
// Every failure carries the system's words for it (FormatMessageW).
//
// This header holds what the pieces share. The pieces, one a role: reader.cpp; writer.cpp, the
// safe writer with its temporary and ReplaceFileW; writetogether.cpp, several outputs put in
// place together; identity.cpp, what names stand for, for relationOf; interruptions.cpp, the
// console's interruptions and a closed pipe; handles.cpp and reasons.cpp, the handles' reads and
// writes and the system's words for a failure.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include "platform/filestream.h"

#include <windows.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::windows {

// The reason given for a file that another program holds open.
inline constexpr const char *InUseReason = "it is in use by another program";

// ---- The system's words for a failure (reasons.cpp) ----

// The system's words for an error, as UTF-8 and without the line end and the full stop that
// FormatMessageW ends them with, so that they read as the end of a sentence of ours.
std::string reasonFor(DWORD error);

std::string lastReason();

// Why a name could not be used at all, before the system was asked.
std::string nameReason(const std::string &path);

// ---- Names ----

inline bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

struct Entry
{
    std::wstring folder; // with its trailing separator, or empty for the current folder
    std::wstring name;
};

inline Entry splitPath(const std::wstring &path)
{
    std::size_t at = path.size();
    while (at > 0 && !isSeparator(path[at - 1]) && !(at == 2 && path[1] == L':'))
        --at;
    return {path.substr(0, at), path.substr(at)};
}

// ---- Handles (handles.cpp) ----

class OwnedHandle
{
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle)
        : m_handle(handle)
    { }
    ~OwnedHandle() { close(); }
    OwnedHandle(const OwnedHandle &) = delete;
    OwnedHandle &operator=(const OwnedHandle &) = delete;
    OwnedHandle(OwnedHandle &&other) noexcept
        : m_handle(other.m_handle)
    {
        other.m_handle = INVALID_HANDLE_VALUE;
    }
    OwnedHandle &operator=(OwnedHandle &&other) noexcept
    {
        close();
        m_handle = other.m_handle;
        other.m_handle = INVALID_HANDLE_VALUE;
        return *this;
    }

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    bool close() noexcept
    {
        const bool ok = !valid() || ::CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// A handle of our own on a standard stream, so that closing it leaves the stream open.
OwnedHandle duplicateStandard(DWORD which);

bool isDiskFile(HANDLE handle);

// What a write that a pipe's reader has left fails with (Wine reports a POSIX pipe without a
// reader as not connected).
bool isClosedPipe(DWORD error);

// Writes all of `data`; the system's error, or 0.
DWORD writeAll(HANDLE handle, const void *data, std::size_t size);

// Truncates an open file to nothing; the system's error, or 0.
DWORD truncate(HANDLE handle);

// ---- Interruptions (interruptions.cpp) ----
//
// The temporaries that exist, so that Ctrl+C, Ctrl+Break or closing the console can remove them
// before the process ends. The console runs its handler on a thread of its own.

// Held while the list changes, and by the handler while it removes what is listed.
extern std::mutex temporariesLock;

// The temporaries that exist, and kept old files; the caller holds the lock.
std::vector<std::wstring> &temporaries();

// Lists a temporary, to be removed on an interruption; the first one installs the console's
// handler.
void listTemporary(const std::wstring &name);

// Forgets a temporary without removing it; the caller holds the lock.
void forgetTemporary(const std::wstring &name);

// Removes the temporary (when `remove`) and forgets it, under the lock, so that the handler
// never deletes a name that has become the real file.
bool unlistTemporary(const std::wstring &name, bool remove);

// ---- Temporaries (writer.cpp) ----

// ".NAME.XXXXXX", with NAME cut (never inside a surrogate pair) so that the whole stays within
// the 255 UTF-16 units of a name.
std::wstring temporaryName(const std::wstring &name);

} // namespace platform::windows

namespace platform {

// What a writer writes to and how its file is put in place (writer.cpp); writeFilesTogether
// works on it too.
struct FileWriter::Target
{
    enum class Mode { Stream, InPlace, Replace };

    std::string path; // the name the user chose, for messages
    Mode mode = Mode::Stream;
    // What the data goes to: the stream, the file itself, or the temporary.
    windows::OwnedHandle file;
    std::wstring target; // Replace: the real file
    std::wstring temp; // Replace: the temporary beside it
    bool replacesExisting = false; // Replace: there is an old file to replace
    DWORD attributes = FILE_ATTRIBUTE_NORMAL; // Replace: what the new file gets
    bool truncated = false; // InPlace: the old contents are gone

    ~Target();

    void discard() noexcept;

    [[noreturn]] void fail(DWORD error);

    // Creates the temporary beside `target`; false with the system's error when the folder
    // refuses it.
    bool createTemporary();

    // Finds what `path` is and how it is written, and checks all that can be checked without
    // changing anything but a new temporary. Throws FileCreateError.
    void prepare(const std::string &name);

    // Writes all of `data`: a closed pipe ends the process, any other failure is the system's
    // error (0: written).
    DWORD put(const void *data, std::size_t size, bool endAtClosedPipeNow);

    // Replace: flushes the temporary, gives it the old file's attributes (a new file's: none,
    // so that the temporary's hidden one does not stay) and closes it.
    DWORD finishTemporary();

    // The old bytes of a file written in place, read before anything is written; nothing when
    // they cannot be read.
    std::optional<std::string> oldBytes() const;
};

} // namespace platform
