// The file writer on Windows: a regular file is replaced by a temporary beside it, put in place
// by ReplaceFileW at the commit, where that keeps the file as it was; anything else is written in
// place or as it is. The contract is in platform/filestream.h, what it means here in
// filestream_windows.h.
#include "filestream_windows.h"

#include "platform/errors.h"
#include "platform/process.h"
#include "platform/utf8.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>

namespace platform::windows {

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

} // namespace platform::windows

namespace platform {

using namespace windows;

namespace {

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

} // namespace

FileWriter::Target::~Target()
{
    discard();
}

void FileWriter::Target::discard() noexcept
{
    file.close();
    if (!temp.empty())
        unlistTemporary(temp, true);
    temp.clear();
}

void FileWriter::Target::fail(DWORD error)
{
    discard();
    throw WriteError(path, reasonFor(error));
}

bool FileWriter::Target::createTemporary()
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

void FileWriter::Target::prepare(const std::string &name)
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
    file = OwnedHandle(::CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        file = OwnedHandle(::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throw FileCreateError(name, lastReason());
}

DWORD FileWriter::Target::put(const void *data, std::size_t size, bool endAtClosedPipeNow)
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

DWORD FileWriter::Target::finishTemporary()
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

std::optional<std::string> FileWriter::Target::oldBytes() const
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

} // namespace platform
