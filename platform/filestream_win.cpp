// The file streams on Windows, through the wide-character API: the UTF-8 names the program
// works with become UTF-16 here and nowhere else. The writer's contract is in filestream.h;
// what it means on Windows:
//
// - A regular file is replaced by a hidden temporary in its folder (".NAME.XXXXXX"), flushed
//   to the disk (FlushFileBuffers), given the old file's attributes, and put in place by
//   ReplaceFileW, which keeps the old file's security and creation time, or by MoveFileExW
//   (replace, write-through) for a new file.
// - Written in place: a file with other hard links, and a writable file in a folder that
//   refuses new files.
// - Written as it is: anything the system does not call a disk file (NUL, CON, a pipe) and "-".
// - Links and junctions are resolved by CreateFileW; the real file is found from the opened
//   handle (GetFinalPathNameByHandleW).
// - Interruptions: Ctrl+C, Ctrl+Break and closing the console remove the temporaries before the
//   process ends.
// - A file that another program holds open without sharing it for writing cannot be created,
//   as with a plain create.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include "filestream.h"

#include "errors.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <random>

namespace platform {

namespace {

// UTF-8 to UTF-16; nothing for a name that is not valid UTF-8.
std::optional<std::wstring> widen(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             int(text.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(),
                          length);
    return wide;
}

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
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
    if (standard == INVALID_HANDLE_VALUE || standard == nullptr
        || !::DuplicateHandle(::GetCurrentProcess(), standard, ::GetCurrentProcess(), &copy, 0,
                              FALSE, DUPLICATE_SAME_ACCESS))
        return OwnedHandle();
    return OwnedHandle(copy);
}

bool isDiskFile(HANDLE handle)
{
    return ::GetFileType(handle) == FILE_TYPE_DISK;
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

BOOL WINAPI removeTemporaries(DWORD)
{
    std::lock_guard lock(temporariesLock);
    for (const std::wstring &name : temporaries())
        ::DeleteFileW(name.c_str());
    temporaries().clear();
    return FALSE; // the default handler then ends the process
}

void listTemporary(const std::wstring &name)
{
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(removeTemporaries, TRUE); });
    std::lock_guard lock(temporariesLock);
    temporaries().push_back(name);
}

// Removes the temporary (when `remove`) and forgets it, under the lock, so that the handler
// never deletes a name that has become the real file.
bool unlistTemporary(const std::wstring &name, bool remove)
{
    std::lock_guard lock(temporariesLock);
    auto &names = temporaries();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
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
            throw FileOpenError(path);
        return;
    }
    const std::optional<std::wstring> wide = widen(path);
    if (!wide || wide->empty())
        throw FileOpenError(path);
    // A folder cannot be opened this way (that takes FILE_FLAG_BACKUP_SEMANTICS), as wanted.
    m_handle->file = OwnedHandle(::CreateFileW(
        wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_handle->file.valid())
        throw FileOpenError(path);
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
            throw ReadError();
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
        throw ReadError();
    return static_cast<std::uint64_t>(size.QuadPart);
}

// ---- Writing ----

struct FileWriter::Target
{
    enum class Mode { Stream, InPlace, Replace };

    Mode mode = Mode::Stream;
    OwnedHandle file; // what the data goes to: the stream, the file itself, or the temporary
    std::wstring target; // Replace: the real file
    std::wstring temp; // Replace: the temporary beside it
    bool replacesExisting = false; // Replace: there is an old file to replace
    DWORD attributes = FILE_ATTRIBUTE_NORMAL; // Replace: what the new file gets

    ~Target() { discard(); }

    void discard() noexcept
    {
        file.close();
        if (!temp.empty())
            unlistTemporary(temp, true);
        temp.clear();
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
};

FileWriter::FileWriter(const std::string &path)
    : m_path(path)
    , m_target(std::make_unique<Target>())
{
    Target &t = *m_target;
    if (path == StandardStreamName) {
        t.file = duplicateStandard(STD_OUTPUT_HANDLE);
        if (!t.file.valid())
            throw FileCreateError(path);
        return;
    }
    const std::optional<std::wstring> wide = widen(path);
    if (!wide || wide->empty() || isSeparator(wide->back()))
        throw FileCreateError(path);

    // The existing file, through the system's own resolution of links, with the rights a plain
    // create needs: a read-only file, a folder, or a file that another program holds without
    // sharing it cannot be created.
    t.file = OwnedHandle(::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!t.file.valid()) {
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            throw FileCreateError(path); // no folder, no right, a folder, held by another
        // A new file: the temporary goes into the folder the name is in.
        t.target = *wide;
        if (!t.createTemporary())
            throw FileCreateError(path);
        t.mode = Target::Mode::Replace;
        return;
    }
    if (!isDiskFile(t.file.get()))
        return; // NUL, a console, a pipe: written as it is

    // An existing file: replaced by a temporary where that keeps it as it was. A read-only one
    // is refused as the system refuses it to a plain create (which an administrator's open for
    // writing may not show).
    BY_HANDLE_FILE_INFORMATION info {};
    if (!::GetFileInformationByHandle(t.file.get(), &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
        throw FileCreateError(path);
    t.mode = Target::Mode::InPlace;
    const std::optional<std::wstring> real = finalPathOf(t.file.get());
    if (info.nNumberOfLinks == 1 && real) {
        t.target = *real;
        // The attributes a file can be given (compression, encryption and the like come with
        // the folder or with ReplaceFileW).
        t.attributes = info.dwFileAttributes
            & DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE
                    | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        t.replacesExisting = true;
        OwnedHandle existing = std::move(t.file);
        if (t.createTemporary()) {
            t.mode = Target::Mode::Replace;
            return;
        }
        if (::GetLastError() != ERROR_ACCESS_DENIED)
            throw FileCreateError(path);
        t.file = std::move(existing); // the folder refuses new files: in place
    }
    // In place: the old contents go now, as with a plain create.
    LARGE_INTEGER start {};
    if (!::SetFilePointerEx(t.file.get(), start, nullptr, FILE_BEGIN)
        || !::SetEndOfFile(t.file.get()))
        throw FileCreateError(path);
}

FileWriter::~FileWriter() = default;

void FileWriter::write(const void *buffer, std::size_t count)
{
    Target &t = *m_target;
    if (!t.file.valid())
        throw WriteError();
    const auto *in = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const DWORD want = DWORD(std::min<std::size_t>(count - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(t.file.get(), in + done, want, &written, nullptr) || written == 0) {
            t.discard();
            throw WriteError();
        }
        done += written;
    }
}

void FileWriter::commit()
{
    Target &t = *m_target;
    if (!t.file.valid())
        throw WriteError();
    bool ok = true;
    switch (t.mode) {
    case Target::Mode::Stream:
        ok = t.file.close();
        break;
    case Target::Mode::InPlace:
        ok = ::FlushFileBuffers(t.file.get()) != 0;
        ok = t.file.close() && ok;
        break;
    case Target::Mode::Replace: {
        // The old file's attributes (a new file's: none), so that the temporary's hidden one
        // does not stay.
        FILE_BASIC_INFO basic {};
        basic.FileAttributes = t.attributes == 0 ? FILE_ATTRIBUTE_NORMAL : t.attributes;
        ok = ::FlushFileBuffers(t.file.get()) != 0
            && ::SetFileInformationByHandle(t.file.get(), FileBasicInfo, &basic, sizeof basic);
        ok = t.file.close() && ok;
        if (ok) {
            std::lock_guard lock(temporariesLock);
            bool replaced = t.replacesExisting
                && ::ReplaceFileW(t.target.c_str(), t.temp.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
            // A new file; or an old one that went away meanwhile, or that ReplaceFileW removed
            // before it failed to rename the temporary (it can): then the temporary is moved
            // into place, and where even that fails it stays, as the only copy of the data.
            const bool targetGone
                = !replaced && ::GetFileAttributesW(t.target.c_str()) == INVALID_FILE_ATTRIBUTES;
            if (!replaced && (!t.replacesExisting || targetGone))
                replaced = ::MoveFileExW(t.temp.c_str(), t.target.c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            ok = replaced;
            if (ok || (t.replacesExisting && targetGone)) {
                auto &names = temporaries();
                names.erase(std::remove(names.begin(), names.end(), t.temp), names.end());
                t.temp.clear();
            }
        }
        break;
    }
    }
    if (!ok) {
        t.discard();
        throw WriteError();
    }
    t.discard();
}

// ---- Identity ----

namespace {

struct Identity
{
    bool exists = false;
    DWORD volume = 0;
    std::uint64_t index = 0;
    std::wstring name; // a name not there yet: its entry in the folder (volume, index)
};

std::optional<Identity> identityOfExisting(const std::wstring &path)
{
    // Folders too (backup semantics), and with no access asked, so that a file held without
    // sharing still has its identity.
    OwnedHandle handle(::CreateFileW(path.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info {};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info))
        return std::nullopt;
    Identity id;
    id.exists = true;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return id;
}

// Names of one folder are the same when they differ in case only, as the file system sees them.
std::wstring folded(std::wstring name)
{
    if (!name.empty())
        ::CharUpperBuffW(name.data(), DWORD(name.size()));
    return name;
}

Identity identityOf(const std::string &path)
{
    const std::optional<std::wstring> wide = widen(path);
    if (!wide || wide->empty())
        return Identity {false, 0, 0, L"?" + std::wstring(path.begin(), path.end())};
    if (const std::optional<Identity> id = identityOfExisting(*wide))
        return *id;
    const Entry entry = splitPath(*wide);
    const std::optional<Identity> folder
        = identityOfExisting(entry.folder.empty() ? std::wstring(L".") : entry.folder);
    if (!folder)
        return Identity {false, 0, 0, folded(*wide)}; // no folder either: only the same text
    Identity id = *folder;
    id.exists = false;
    id.name = folded(entry.name);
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
        = x.exists == y.exists && x.volume == y.volume && x.index == y.index && x.name == y.name;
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
