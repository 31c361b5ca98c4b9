// UTF-8 and UTF-16 on Windows, through the system's own conversion (platform/utf8.h).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include "platform/utf8.h"

#include <windows.h>

namespace platform {

namespace {

// Nothing when the system finds nothing to convert: an empty text, or with
// MB_ERR_INVALID_CHARS one that is not valid UTF-8.
std::wstring utf16(std::string_view text, DWORD flags)
{
    if (text.empty())
        return std::wstring();
    const int length
        = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, flags, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

} // namespace

std::optional<std::wstring> utf16FromUtf8(std::string_view text)
{
    std::wstring wide = utf16(text, MB_ERR_INVALID_CHARS);
    if (wide.empty() && !text.empty())
        return std::nullopt;
    return wide;
}

std::wstring utf16FromUtf8Replacing(std::string_view text)
{
    return utf16(text, 0);
}

std::string utf8FromUtf16(std::wstring_view text)
{
    if (text.empty())
        return std::string();
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string narrow(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr,
                          nullptr);
    return narrow;
}

} // namespace platform
