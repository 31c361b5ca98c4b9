// Reading and writing through the file streams' handles on Windows.
#include "filestream_windows.h"

#include <algorithm>

namespace platform::windows {

OwnedHandle duplicateStandard(DWORD which)
{
    const HANDLE standard = ::GetStdHandle(which);
    HANDLE copy = INVALID_HANDLE_VALUE;
    // A process without the stream gets a null handle, which is no failed call and sets no error;
    // one is set here because callers such as FileReader report the last error next.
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

bool isClosedPipe(DWORD error)
{
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE
        || error == ERROR_PIPE_NOT_CONNECTED;
}

DWORD writeAll(HANDLE handle, const void *data, std::size_t size)
{
    const auto *in = static_cast<const char *>(data);
    for (std::size_t done = 0; done < size;) {
        // WriteFile takes a 32-bit count, so larger data goes out in pieces of at most 1 GiB.
        const DWORD want = DWORD(std::min<std::size_t>(size - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, in + done, want, &written, nullptr))
            return ::GetLastError();
        // A success that wrote nothing would repeat this loop forever, so it counts as a failure.
        if (written == 0)
            return ERROR_WRITE_FAULT;
        done += written;
    }
    return 0;
}

DWORD truncate(HANDLE handle)
{
    LARGE_INTEGER start {};
    // SetEndOfFile cuts at the current position, so the move to the start must come first; later
    // writes through this handle then begin at 0 too.
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        return ::GetLastError();
    return 0;
}

} // namespace platform::windows
