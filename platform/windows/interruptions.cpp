// The file streams' interruptions on Windows: Ctrl+C, Ctrl+Break and closing the console remove
// the temporaries that exist before the process ends, and so does a pipe whose reader has gone.
#include "filestream_windows.h"

#include "platform/process.h"

#include <algorithm>
#include <mutex>

namespace platform::windows {

std::mutex temporariesLock;

std::vector<std::wstring> &temporaries()
{
    static std::vector<std::wstring> names;
    return names;
}

namespace {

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

} // namespace

void listTemporary(const std::wstring &name)
{
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(removeTemporaries, TRUE); });
    std::lock_guard lock(temporariesLock);
    temporaries().push_back(name);
}

void forgetTemporary(const std::wstring &name)
{
    auto &names = temporaries();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

bool unlistTemporary(const std::wstring &name, bool remove)
{
    std::lock_guard lock(temporariesLock);
    forgetTemporary(name);
    return !remove || ::DeleteFileW(name.c_str());
}

} // namespace platform::windows

namespace platform {

using namespace windows;

[[noreturn]] void endAtClosedPipe()
{
    {
        std::lock_guard lock(temporariesLock);
        removeListedTemporaries();
    }
    ::ExitProcess(ClosedPipeStatus);
}

} // namespace platform
