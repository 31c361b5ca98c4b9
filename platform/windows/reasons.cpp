// The system's words for a failure on Windows (FormatMessageW), as the file streams and the
// messages give them.
#include "filestream_windows.h"

#include "platform/errors.h"
#include "platform/utf8.h"

namespace platform {

std::string windowsErrorText(unsigned long code)
{
    return windows::reasonFor(DWORD(code));
}

} // namespace platform

namespace platform::windows {

std::string reasonFor(DWORD error)
{
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
        return InUseReason;
    wchar_t *buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system writes the address of its own buffer through
    // this argument, hence the cast, and LocalFree has to release it. Placeholders such as %1 stay
    // as text, since no inserts are passed.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer)
        ::LocalFree(buffer);
    // Cuts the line end and the full stop: "Access is denied.\r\n" becomes "Access is denied".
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
    // Has to run straight after the failing call, as a further system call may overwrite the
    // thread's last error.
    return reasonFor(::GetLastError());
}

std::string nameReason(const std::string &path)
{
    return path.empty() ? reasonFor(ERROR_PATH_NOT_FOUND) : "the name is not valid UTF-8";
}

} // namespace platform::windows
