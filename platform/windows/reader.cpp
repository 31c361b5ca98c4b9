// The file reader on Windows.
#include "filestream_windows.h"

#include "platform/errors.h"
#include "platform/utf8.h"

#include <algorithm>
#include <memory>

namespace platform {

using namespace windows;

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
        // Standard input is read once, from where it stands, even when it is a file: what
        // would read it again (a picture's own reader) opens it by name, which "-" is not.
        m_handle->regular = false;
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

} // namespace platform
