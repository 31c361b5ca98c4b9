#pragma once

// Runs a program of this build as a user would, in a process of its own, on POSIX systems and on
// Windows alike; and makes the fresh folders the tests work in.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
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

// A new empty folder under the system's temporary folder.
inline std::filesystem::path makeTemporaryFolder(const std::string &prefix)
{
    namespace fs = std::filesystem;
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        const fs::path candidate
            = fs::temp_directory_path() / (prefix + "-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(candidate))
            return candidate;
    }
}

inline std::string readWhole(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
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

// Runs `program` with `args`, standard input empty, standard output and error caught in files
// in `scratch` (an existing folder), and returns them with the exit status.
inline ProgramResult runProgram(const std::string &program, const std::vector<std::string> &args,
                                const std::filesystem::path &scratch)
{
    const std::filesystem::path outPath = scratch / ".stdout", errPath = scratch / ".stderr";
    ProgramResult result;
#ifdef _WIN32
    std::wstring line;
    appendQuoted(line, toWide(program));
    for (const std::string &arg : args) {
        line += L' ';
        appendQuoted(line, toWide(arg));
    }
    SECURITY_ATTRIBUTES inherit {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const auto create = [&](const std::filesystem::path &path, DWORD access, DWORD disposition) {
        return ::CreateFileW(path.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    const HANDLE in = create(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = create(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = create(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process {};
    if (::CreateProcessW(toWide(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         nullptr, &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(process.hProcess, &code))
            result.status = int(code);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    for (const HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
#else
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    result.out = readWhole(outPath);
    result.err = readWhole(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

} // namespace testsupport
