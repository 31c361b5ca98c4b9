#include "process.h"

#include "utf8.h"

#ifdef _WIN32
#include "windows/filestream_windows.h" // isClosedPipe

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <shellapi.h>
#include <streambuf>
#endif

namespace platform {

#ifdef _WIN32

namespace {

// How many bytes at the end of `data` begin a UTF-8 sequence that has not been completed yet;
// they wait for the rest, so that a character split between two writes is shown whole.
std::size_t unfinishedTail(const char *data, std::size_t size)
{
    for (std::size_t back = 1; back <= std::min<std::size_t>(size, 3); ++back) {
        const auto byte = static_cast<unsigned char>(data[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// The buffer behind std::cout or std::cerr on Windows: UTF-8 bytes collected, then written to
// the console as UTF-16 text, or to anything else as they are.
class StandardStreamBuffer : public std::streambuf
{
public:
    StandardStreamBuffer(HANDLE handle, bool console)
        : m_handle(handle)
        , m_console(console)
    {
        setp(m_buffer, m_buffer + sizeof m_buffer);
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    // Writes what has been collected; false when the system refuses it.
    bool drain()
    {
        const std::size_t size = std::size_t(pptr() - pbase());
        const std::size_t keep = m_console ? unfinishedTail(pbase(), size) : 0;
        const bool ok = m_console ? toConsole(pbase(), size - keep) : toFile(pbase(), size - keep);
        std::copy(pbase() + (size - keep), pptr(), m_buffer);
        setp(m_buffer, m_buffer + sizeof m_buffer);
        pbump(int(keep));
        return ok;
    }

    bool toConsole(const char *data, std::size_t size)
    {
        if (size == 0)
            return true;
        // Bytes that are not UTF-8 become U+FFFD, as a terminal shows them.
        const std::wstring text = utf16FromUtf8Replacing(std::string_view(data, size));
        for (std::size_t done = 0; done < text.size();) {
            DWORD written = 0;
            const DWORD want = DWORD(std::min<std::size_t>(text.size() - done, 16384));
            if (!::WriteConsoleW(m_handle, text.data() + done, want, &written, nullptr)
                || written == 0)
                return false;
            done += written;
        }
        return true;
    }

    bool toFile(const char *data, std::size_t size)
    {
        for (std::size_t done = 0; done < size;) {
            DWORD written = 0;
            if (!::WriteFile(m_handle, data + done, DWORD(size - done), &written, nullptr)) {
                const DWORD error = ::GetLastError();
                if (windows::isClosedPipe(error))
                    endAtClosedPipe();
                return false;
            }
            if (written == 0)
                return false;
            done += written;
        }
        return true;
    }

    HANDLE m_handle;
    bool m_console;
    char m_buffer[4096];
};

// Puts a buffer of ours behind `stream` when the system gives the program that standard stream.
void install(std::ostream &stream, DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr)
        return;
    DWORD mode = 0;
    const bool console = ::GetConsoleMode(handle, &mode) != 0;
    stream.flush();
    // Never destroyed: the streams are flushed at the very end of the process.
    stream.rdbuf(new StandardStreamBuffer(handle, console));
}

} // namespace

std::vector<std::string> programArguments(int argc, char **argv)
{
    int count = 0;
    wchar_t **wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(utf8FromUtf16(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void useBinaryStandardStreams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

void useConsoleText()
{
    install(std::cout, STD_OUTPUT_HANDLE);
    install(std::cerr, STD_ERROR_HANDLE);
}

std::string programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return std::string();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // the name was cut to the buffer
    }
    path.resize(path.find_last_of(L"\\/") + 1);
    return utf8FromUtf16(path);
}

#else

std::vector<std::string> programArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

void useBinaryStandardStreams() { }

void useConsoleText() { }

#endif

} // namespace platform
