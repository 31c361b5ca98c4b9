// The file streams on Windows, through the wide-character API: the UTF-8 names the program
// works with become UTF-16 here and nowhere else. The writer's contract is in filestream.h;
// what it means on Windows:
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
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include "filestream.h"

#include "errors.h"
#include "process.h"
#include "utf8.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <random>

namespace platform {

namespace {

// The reason given for a file that another program holds open.
constexpr const char *InUseReason = "it is in use by another program";

// The system's words for an error, as UTF-8 and without the line end and the full stop that
// FormatMessageW ends them with, so that they read as the end of a sentence of ours.
std::string reasonFor(DWORD error);

} // namespace

std::string windowsErrorText(unsigned long code)
{
    return reasonFor(DWORD(code));
}

namespace {

std::string reasonFor(DWORD error)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return InUseReason;
    wchar_t *buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty()
           && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '
               || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "system error " + std::to_string(error);
    return utf8FromUtf16(text);
}

std::string lastReason()
{
    return reasonFor(::GetLastError());
}

// Why a name could not be used at all, before the system was asked.
std::string nameReason(const std::string &path)
{
    return path.empty() ? reasonFor(ERROR_PATH_NOT_FOUND) : "the name is not valid UTF-8";
}

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool startsWith(const std::wstring &text, const wchar_t *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

struct Entry
{
    std::wstring folder; // with its trailing separator, or empty for the current folder
    std::wstring name;
};

Entry splitPath(const std::wstring &path)
{
    std::size_t at = path.size();
    while (at > 0 && !isSeparator(path[at - 1]) && !(at == 2 && path[1] == L':'))
        --at;
    return {path.substr(0, at), path.substr(at)};
}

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
OwnedHandle duplicateStandard(DWORD which)
{
    const HANDLE standard = ::GetStdHandle(which);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (standard == INVALID_HANDLE_VALUE || standard == nullptr) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return OwnedHandle();
    }
    if (!::DuplicateHandle(::GetCurrentProcess(), standard, ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        return OwnedHandle();
    return OwnedHandle(copy);
}

bool isDiskFile(HANDLE handle)
{
    return ::GetFileType(handle) == FILE_TYPE_DISK;
}

// What a write that a pipe's reader has left fails with (Wine reports a POSIX pipe without a
// reader as not connected).
bool isClosedPipe(DWORD error)
{
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE
        || error == ERROR_PIPE_NOT_CONNECTED;
}

// Writes all of `data`; the system's error, or 0.
DWORD writeAll(HANDLE handle, const void *data, std::size_t size)
{
    const auto *in = static_cast<const char *>(data);
    for (std::size_t done = 0; done < size;) {
        const DWORD want = DWORD(std::min<std::size_t>(size - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, in + done, want, &written, nullptr))
            return ::GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        done += written;
    }
    return 0;
}

// Truncates an open file to nothing; the system's error, or 0.
DWORD truncate(HANDLE handle)
{
    LARGE_INTEGER start {};
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        return ::GetLastError();
    return 0;
}

// The file behind an open handle, after the system resolved links and junctions.
std::optional<std::wstring> finalPathOf(HANDLE handle)
{
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = ::GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0)
            return std::nullopt;
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n + 1);
    }
    return std::nullopt;
}

// ---- Interruptions ----
//
// The temporaries that exist, so that Ctrl+C, Ctrl+Break or closing the console can remove them
// before the process ends. The console runs its handler on a thread of its own.

std::mutex temporariesLock;
std::vector<std::wstring> &temporaries()
{
    static std::vector<std::wstring> names;
    return names;
}

void removeListedTemporaries()
{
    for (const std::wstring &name : temporaries())
        ::DeleteFileW(name.c_str());
    temporaries().clear();
}

BOOL WINAPI removeTemporaries(DWORD)
{
    std::lock_guard lock(temporariesLock);
    removeListedTemporaries();
    return FALSE; // the default handler then ends the process
}

void listTemporary(const std::wstring &name)
{
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(removeTemporaries, TRUE); });
    std::lock_guard lock(temporariesLock);
    temporaries().push_back(name);
}

// Forgets a temporary without removing it; the caller holds the lock.
void forgetTemporary(const std::wstring &name)
{
    auto &names = temporaries();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

// Removes the temporary (when `remove`) and forgets it, under the lock, so that the handler
// never deletes a name that has become the real file.
bool unlistTemporary(const std::wstring &name, bool remove)
{
    std::lock_guard lock(temporariesLock);
    forgetTemporary(name);
    return !remove || ::DeleteFileW(name.c_str());
}

// ".NAME.XXXXXX", with NAME cut (never inside a surrogate pair) so that the whole stays within
// the 255 UTF-16 units of a name.
std::wstring temporaryName(const std::wstring &name)
{
    static thread_local std::mt19937_64 random {std::random_device {}()};
    constexpr wchar_t Letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::size_t keep = std::min<std::size_t>(name.size(), 255 - 8);
    if (keep > 0 && keep < name.size() && name[keep] >= 0xDC00 && name[keep] <= 0xDFFF)
        --keep;
    std::wstring temp = L"." + name.substr(0, keep) + L".";
    for (int i = 0; i < 6; ++i)
        temp += Letters[random() % (std::size(Letters) - 1)];
    return temp;
}

} // namespace

[[noreturn]] void endAtClosedPipe()
{
    {
        std::lock_guard lock(temporariesLock);
        removeListedTemporaries();
    }
    ::ExitProcess(ClosedPipeStatus);
}

// ---- Reading ----

struct FileReader::Handle
{
    OwnedHandle file;
    bool regular = false;
};

FileReader::FileReader(const std::string &path)
    : m_path(path)
    , m_handle(std::make_unique<Handle>())
{
    if (path == StandardStreamName) {
        m_handle->file = duplicateStandard(STD_INPUT_HANDLE);
        if (!m_handle->file.valid())
            throw FileOpenError(path, lastReason());
        m_handle->regular = isDiskFile(m_handle->file.get());
        return;
    }
    const std::optional<std::wstring> wide = utf16FromUtf8(path);
    if (!wide || wide->empty())
        throw FileOpenError(path, nameReason(path));
    // A folder cannot be opened this way (that takes FILE_FLAG_BACKUP_SEMANTICS), as wanted.
    m_handle->file = OwnedHandle(::CreateFileW(
        wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_handle->file.valid())
        throw FileOpenError(path, lastReason());
    m_handle->regular = isDiskFile(m_handle->file.get());
}

FileReader::~FileReader() = default;

std::size_t FileReader::read(void *buffer, std::size_t count)
{
    auto *out = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const DWORD want = DWORD(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(m_handle->file.get(), out + done, want, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                break; // the writing end is closed: the end of the input
            throw ReadError(m_path, reasonFor(error));
        }
        if (got == 0)
            break;
        done += got;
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
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(m_handle->file.get(), &size) || size.QuadPart < 0)
        throw ReadError(m_path, lastReason());
    return static_cast<std::uint64_t>(size.QuadPart);
}

// ---- Writing ----

struct FileWriter::Target
{
    enum class Mode { Stream, InPlace, Replace };

    std::string path; // the name the user chose, for messages
    Mode mode = Mode::Stream;
    OwnedHandle file; // what the data goes to: the stream, the file itself, or the temporary
    std::wstring target; // Replace: the real file
    std::wstring temp; // Replace: the temporary beside it
    bool replacesExisting = false; // Replace: there is an old file to replace
    DWORD attributes = FILE_ATTRIBUTE_NORMAL; // Replace: what the new file gets
    bool truncated = false; // InPlace: the old contents are gone

    ~Target() { discard(); }

    void discard() noexcept
    {
        file.close();
        if (!temp.empty())
            unlistTemporary(temp, true);
        temp.clear();
    }

    [[noreturn]] void fail(DWORD error)
    {
        discard();
        throw WriteError(path, reasonFor(error));
    }

    // Creates the temporary beside `target`; false with the system's error when the folder
    // refuses it.
    bool createTemporary()
    {
        const Entry entry = splitPath(target);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::wstring candidate = entry.folder + temporaryName(entry.name);
            // Listed before it exists, so that it is never there unlisted.
            listTemporary(candidate);
            file = OwnedHandle(::CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE,
                                             FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_HIDDEN, nullptr));
            if (file.valid()) {
                temp = candidate;
                return true;
            }
            const DWORD error = ::GetLastError();
            unlistTemporary(candidate, false);
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                ::SetLastError(error);
                return false;
            }
        }
        return false;
    }

    // Finds what `path` is and how it is written, and checks all that can be checked without
    // changing anything but a new temporary. Throws FileCreateError.
    void prepare(const std::string &name)
    {
        path = name;
        if (name == StandardStreamName) {
            file = duplicateStandard(STD_OUTPUT_HANDLE);
            if (!file.valid())
                throw FileCreateError(name, lastReason());
            return;
        }
        const std::optional<std::wstring> wide = utf16FromUtf8(name);
        if (!wide || wide->empty() || isSeparator(wide->back()))
            throw FileCreateError(name, wide ? reasonFor(ERROR_INVALID_NAME) : nameReason(name));

        // The existing file, through the system's own resolution of links, with the rights a
        // replacement needs, so that a file that another program holds without sharing its
        // deletion is found now rather than when it is put in place. Shared for everything, so
        // that only the other program's sharing can refuse it.
        constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        file = OwnedHandle(::CreateFileW(wide->c_str(), GENERIC_WRITE | DELETE, ShareAll, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD deleteRefused = file.valid() ? 0 : ::GetLastError();
        if (deleteRefused == ERROR_SHARING_VIOLATION || deleteRefused == ERROR_ACCESS_DENIED) {
            // Writing alone may still be allowed: for a device, or a file written in place.
            file = OwnedHandle(::CreateFileW(wide->c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        }
        if (!file.valid()) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND)
                throw FileCreateError(name, reasonFor(error)); // no folder, no right, held
            // A new file: the temporary goes into the folder the name is in.
            target = *wide;
            if (!createTemporary())
                throw FileCreateError(name, lastReason());
            mode = Mode::Replace;
            return;
        }
        if (!isDiskFile(file.get()))
            return; // NUL, a console, a pipe: written as it is

        // An existing file: replaced by a temporary where that keeps it as it was. A read-only
        // one is refused as the system refuses it to a plain create (which an administrator's
        // open for writing may not show).
        BY_HANDLE_FILE_INFORMATION info {};
        if (!::GetFileInformationByHandle(file.get(), &info))
            throw FileCreateError(name, lastReason());
        if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            throw FileCreateError(name, reasonFor(ERROR_ACCESS_DENIED));
        const std::optional<std::wstring> real = finalPathOf(file.get());
        const bool replaceable = info.nNumberOfLinks == 1 && real;
        if (replaceable && deleteRefused == ERROR_SHARING_VIOLATION)
            throw FileCreateError(name, InUseReason);
        file.close();
        if (replaceable && deleteRefused == 0) {
            target = *real;
            // The attributes a file can be given (compression, encryption and the like come
            // with the folder or with ReplaceFileW).
            attributes = info.dwFileAttributes
                & DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
                        | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
            replacesExisting = true;
            if (createTemporary()) {
                mode = Mode::Replace;
                return;
            }
            if (::GetLastError() != ERROR_ACCESS_DENIED)
                throw FileCreateError(name, lastReason());
            // The folder refuses new files: in place.
            replacesExisting = false;
            target.clear();
        }
        // In place, readable too, so that its old bytes can be put back (writeFilesTogether).
        mode = Mode::InPlace;
        file = OwnedHandle(::CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            file = OwnedHandle(::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid())
            throw FileCreateError(name, lastReason());
    }

    // Writes all of `data`: a closed pipe ends the process, any other failure is the system's
    // error (0: written).
    DWORD put(const void *data, std::size_t size, bool endAtClosedPipeNow)
    {
        if (mode == Mode::InPlace && !truncated) {
            if (const DWORD error = truncate(file.get()))
                return error;
            truncated = true;
        }
        const DWORD error = writeAll(file.get(), data, size);
        if (mode == Mode::Stream && isClosedPipe(error) && endAtClosedPipeNow)
            endAtClosedPipe();
        return error;
    }

    // Replace: flushes the temporary, gives it the old file's attributes (a new file's: none,
    // so that the temporary's hidden one does not stay) and closes it.
    DWORD finishTemporary()
    {
        FILE_BASIC_INFO basic {};
        basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
        DWORD error = 0;
        if (!::FlushFileBuffers(file.get())
            || !::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic))
            error = ::GetLastError();
        if (!file.close() && error == 0)
            error = ::GetLastError();
        return error;
    }

    // The old bytes of a file written in place, read before anything is written; nothing when
    // they cannot be read.
    std::optional<std::string> oldBytes() const
    {
        LARGE_INTEGER size {};
        LARGE_INTEGER start {};
        if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart < 0
            || !::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN))
            return std::nullopt;
        std::string bytes(std::size_t(size.QuadPart), '\0');
        for (std::size_t done = 0; done < bytes.size();) {
            DWORD got = 0;
            const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
            if (!::ReadFile(file.get(), bytes.data() + done, want, &got, nullptr) || got == 0)
                return std::nullopt;
            done += got;
        }
        return bytes;
    }
};

FileWriter::FileWriter(const std::string &path)
    : m_path(path)
    , m_target(std::make_unique<Target>())
{
    m_target->prepare(path);
}

FileWriter::~FileWriter() = default;

void FileWriter::write(const void *buffer, std::size_t count)
{
    Target &t = *m_target;
    if (!t.file.valid())
        throw WriteError(m_path, reasonFor(ERROR_INVALID_HANDLE));
    if (const DWORD error = t.put(buffer, count, true))
        t.fail(error);
}

void FileWriter::commit()
{
    Target &t = *m_target;
    if (!t.file.valid())
        throw WriteError(m_path, reasonFor(ERROR_INVALID_HANDLE));
    DWORD error = 0;
    switch (t.mode) {
    case Target::Mode::Stream:
        if (!t.file.close())
            error = ::GetLastError();
        break;
    case Target::Mode::InPlace:
        if (!t.truncated)
            error = truncate(t.file.get());
        if (error == 0 && !::FlushFileBuffers(t.file.get()))
            error = ::GetLastError();
        if (!t.file.close() && error == 0)
            error = ::GetLastError();
        break;
    case Target::Mode::Replace: {
        error = t.finishTemporary();
        if (error != 0)
            break;
        std::lock_guard lock(temporariesLock);
        bool replaced = t.replacesExisting
            && ::ReplaceFileW(t.target.c_str(), t.temp.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (t.replacesExisting && !replaced)
            error = ::GetLastError();
        // A new file; or an old one that went away meanwhile, or that ReplaceFileW removed
        // before it failed to rename the temporary (it can): then the temporary is moved into
        // place, and where even that fails it stays, as the only copy of the data.
        const bool targetGone
            = !replaced && ::GetFileAttributesW(t.target.c_str()) == INVALID_FILE_ATTRIBUTES;
        if (!replaced && (!t.replacesExisting || targetGone)) {
            replaced = ::MoveFileExW(t.temp.c_str(), t.target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            error = replaced ? 0 : ::GetLastError();
        }
        if (replaced || (t.replacesExisting && targetGone)) {
            forgetTemporary(t.temp);
            t.temp.clear();
        }
        break;
    }
    }
    if (error != 0)
        t.fail(error);
    t.discard();
}

// ---- Several outputs together ----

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

// ---- Identity ----

namespace {

// What a name given to the program stands for, as far as telling two of them apart goes.
struct Identity
{
    enum class Kind {
        File, // an existing file or folder: volume and index
        NewName, // a name not there yet: its folder's volume and index, and its folded name
        Device, // a device or pipe named by the user: its full name
        Stream, // a standard stream that is no disk file (a pipe, a console, none)
    };
    Kind kind = Kind::Device;
    DWORD volume = 0;
    std::uint64_t index = 0;
    std::wstring name;
};

std::optional<Identity> identityOfHandle(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (!isDiskFile(handle) || !::GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    Identity id;
    id.kind = Identity::Kind::File;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return id;
}

std::optional<Identity> identityOfExisting(const std::wstring &path)
{
    // Folders too (backup semantics), and with no access asked, so that a file held without
    // sharing still has its identity.
    OwnedHandle handle(::CreateFileW(path.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle.valid())
        return std::nullopt;
    return identityOfHandle(handle.get());
}

// The full name of `path` as the system reads it: "/" as "\", "." and ".." resolved against the
// current folder, and the last name without the trailing dots and spaces that the system drops.
// A name with the "\\?\" prefix is taken as it is written, as the system takes it.
std::wstring fullName(const std::wstring &path)
{
    if (startsWith(path, L"\\\\?\\"))
        return path;
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
        if (n == 0) {
            full = path;
            break;
        }
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n + 1);
    }
    std::replace(full.begin(), full.end(), L'/', L'\\');
    const std::size_t nameStart = full.find_last_of(L'\\') + 1;
    std::size_t end = full.size();
    while (end > nameStart && (full[end - 1] == L'.' || full[end - 1] == L' '))
        --end;
    if (end > nameStart)
        full.resize(end);
    return full;
}

// The name without the "\\?\" prefix ("\\?\UNC\server\share" is "\\server\share"), for
// comparing it with a name written without one.
std::wstring withoutPrefix(const std::wstring &full)
{
    if (startsWith(full, L"\\\\?\\UNC\\"))
        return L"\\" + full.substr(7);
    if (startsWith(full, L"\\\\?\\"))
        return full.substr(4);
    return full;
}

bool sameFoldedName(const std::wstring &a, const std::wstring &b)
{
    // As the file system compares names: ordinal, case folded.
    return ::CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE)
        == CSTR_EQUAL;
}

Identity identityOfName(const std::string &path)
{
    Identity id;
    const std::optional<std::wstring> wide = utf16FromUtf8(path);
    if (!wide || wide->empty()) {
        id.name = L"?" + std::wstring(path.begin(), path.end()); // only the same bytes
        return id;
    }
    const std::wstring full = fullName(*wide);
    // A device or a pipe ("NUL", "COM1", "\\.\pipe\x") is not opened to be compared: opening a
    // pipe would take the place of its real writer.
    if (startsWith(full, L"\\\\.\\") || startsWith(full, L"\\\\?\\pipe\\")
        || startsWith(full, L"\\\\?\\GLOBALROOT")) {
        id.name = full;
        return id;
    }
    if (const std::optional<Identity> existing = identityOfExisting(full))
        return *existing;
    const Entry entry = splitPath(full);
    if (entry.folder.empty() || entry.name.empty()) {
        id.name = withoutPrefix(full);
        return id;
    }
    const std::optional<Identity> folder = identityOfExisting(entry.folder);
    if (!folder) {
        id.kind = Identity::Kind::NewName; // no folder either: the same full name only
        id.name = withoutPrefix(full);
        return id;
    }
    id = *folder;
    id.kind = Identity::Kind::NewName;
    id.name = entry.name;
    return id;
}

// "-" as the stream it stands for: the file it is, where it is a disk file.
Identity identityOfStandard(FileUse use)
{
    const HANDLE handle
        = ::GetStdHandle(use == FileUse::Read ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
        if (const std::optional<Identity> id = identityOfHandle(handle))
            return *id;
    }
    Identity id;
    id.kind = Identity::Kind::Stream;
    id.name = use == FileUse::Read ? L"<stdin>" : L"<stdout>";
    return id;
}

} // namespace

FileRelation relationOf(const std::string &a, FileUse useA, const std::string &b, FileUse useB)
{
    const bool streamA = a == StandardStreamName;
    const bool streamB = b == StandardStreamName;
    if (streamA && streamB && useA == useB)
        return FileRelation::SameStream;
    const Identity x = streamA ? identityOfStandard(useA) : identityOfName(a);
    const Identity y = streamB ? identityOfStandard(useB) : identityOfName(b);
    if (x.kind != y.kind)
        return FileRelation::Different;
    bool same = false;
    switch (x.kind) {
    case Identity::Kind::File:
        same = x.volume == y.volume && x.index == y.index;
        break;
    case Identity::Kind::NewName:
        same = x.volume == y.volume && x.index == y.index && sameFoldedName(x.name, y.name);
        break;
    case Identity::Kind::Device:
        same = sameFoldedName(x.name, y.name);
        break;
    case Identity::Kind::Stream:
        same = false; // only "-" with "-", above
        break;
    }
    return same ? FileRelation::SameFile : FileRelation::Different;
}

} // namespace platform
