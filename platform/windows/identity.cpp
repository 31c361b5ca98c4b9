// What names stand for on Windows, for relationOf: volume serial numbers and file indexes of
// files, folded names of those not there yet, and the standard streams.
#include "filestream_windows.h"

#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using namespace windows;

namespace {

bool startsWith(const std::wstring &text, const wchar_t *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// What a name given to the program stands for, as far as telling two of them apart goes.
struct Identity
{
    enum class Kind {
        File, // an existing file or folder: volume and index
        NewName, // a name not there yet: its folder's volume and index, and its folded name
        Device, // a device or pipe named by the user: its full name
        Stream, // a standard stream that is no disk file (a pipe, a console, none)
        UnknownFile, // a standard stream that is a disk file whose identity cannot be read
    };
    Kind kind = Kind::Device;
    DWORD volume = 0;
    std::uint64_t index = 0;
    std::wstring name;
    // File: its size; UnknownFile: its size where the system tells it.
    std::optional<std::uint64_t> size;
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
    id.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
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
    Identity id;
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
        if (const std::optional<Identity> file = identityOfHandle(handle))
            return *file;
        // Some systems (Wine among them) cannot tell which file a redirection opened; its size
        // still tells it from files of another size.
        if (isDiskFile(handle)) {
            id.kind = Identity::Kind::UnknownFile;
            LARGE_INTEGER size {};
            if (::GetFileSizeEx(handle, &size))
                id.size = std::uint64_t(size.QuadPart);
            return id;
        }
    }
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
    // A redirection into a file that cannot be told may be into any file that exists with its
    // size: it is taken for the same, so that `>> keys.map` never appends to the map a command
    // reads (and `> keys.map`, which empties it, never reads an empty map).
    const auto unknownWith = [](const Identity &p, const Identity &q) {
        return p.kind == Identity::Kind::UnknownFile && q.kind == Identity::Kind::File
            && (!p.size || !q.size || *p.size == *q.size);
    };
    if (unknownWith(x, y) || unknownWith(y, x))
        return FileRelation::SameFile;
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
    case Identity::Kind::UnknownFile:
        same = false; // only "-" with "-", above
        break;
    }
    return same ? FileRelation::SameFile : FileRelation::Different;
}

} // namespace platform
