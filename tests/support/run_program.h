#pragma once

// Runs a program of this build as a user would, in a process of its own, on POSIX systems and on
// Windows alike; the fresh folders the tests work in come from scratch.h.
#include "scratch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace testsupport {

struct ProgramResult
{
    int status = -1; // the exit status; -1 when the program did not end by itself
    std::string out;
    std::string err;
};

// The file name of a program built into the build folder's bin/.
inline std::string builtProgram(const std::string &name)
{
#ifdef _WIN32
    return std::string(TOVRIK_BINARY_DIR) + "/bin/" + name + ".exe";
#else
    return std::string(TOVRIK_BINARY_DIR) + "/bin/" + name;
#endif
}

inline std::string readWhole(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void writeWhole(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

#ifdef _WIN32

inline std::wstring toWide(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// One argument as the C runtime's parser reads it back: quoted, with the backslashes before a
// quote doubled.
inline void appendQuoted(std::wstring &line, const std::wstring &argument)
{
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

#endif

// Runs `program` with `args`, `input` on a pipe as its standard input and its standard output
// on a pipe, its standard error caught in a file in `scratch` (an existing folder), and returns
// what it wrote with its exit status.
inline ProgramResult runProgram(const std::string &program, const std::vector<std::string> &args,
                                const std::filesystem::path &scratch, const std::string &input = {})
{
    const std::filesystem::path errPath = scratch / ".stderr";
    ProgramResult result;
#ifdef _WIN32
    std::wstring line;
    appendQuoted(line, toWide(program));
    for (const std::string &arg : args) {
        line += L' ';
        appendQuoted(line, toWide(arg));
    }
    SECURITY_ATTRIBUTES inherit {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
    if (!::CreatePipe(&inRead, &inWrite, &inherit, 0))
        return result;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) {
        ::CloseHandle(inRead);
        ::CloseHandle(inWrite);
        return result;
    }
    // Our ends stay here.
    ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    const HANDLE err = ::CreateFileW(errPath.wstring().c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = err;
    PROCESS_INFORMATION process {};
    const bool started = ::CreateProcessW(toWide(program).c_str(), line.data(), nullptr, nullptr,
                                          TRUE, 0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(inRead);
    ::CloseHandle(outWrite);
    if (err != INVALID_HANDLE_VALUE)
        ::CloseHandle(err);
    std::thread feeder([&] {
        for (std::size_t at = 0; started && at < input.size();) {
            DWORD n = 0;
            const DWORD want = DWORD(std::min<std::size_t>(input.size() - at, 1 << 20));
            if (!::WriteFile(inWrite, input.data() + at, want, &n, nullptr) || n == 0)
                break; // the program stopped reading
            at += n;
        }
        ::CloseHandle(inWrite);
    });
    char buffer[65536];
    for (DWORD n = 0; ::ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) && n > 0;)
        result.out.append(buffer, n);
    ::CloseHandle(outRead);
    feeder.join();
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code))
            result.status = int(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
#else
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    int in[2], out[2];
    if (::pipe(in) != 0)
        return result;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err, 2);
        ::close(in[1]);
        ::close(out[0]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    std::thread feeder([&] {
        const auto previous = ::signal(SIGPIPE, SIG_IGN); // the program may not read it all
        for (std::size_t at = 0; at < input.size();) {
            const ssize_t n = ::write(in[1], input.data() + at, input.size() - at);
            if (n <= 0)
                break;
            at += std::size_t(n);
        }
        ::close(in[1]);
        ::signal(SIGPIPE, previous);
    });
    char buffer[65536];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, std::size_t(n));
    ::close(out[0]);
    feeder.join();
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    result.err = readWhole(errPath);
    std::filesystem::remove(errPath);
    return result;
}

} // namespace testsupport
