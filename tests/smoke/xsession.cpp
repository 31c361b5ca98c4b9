#include "xsession.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace xsession {

namespace {

// Xvfb reports its display within a second; a machine that runs a few dozen tests at once can
// take many times that.
constexpr auto reportLimit = std::chrono::milliseconds(30s);
constexpr int attempts = 3;

// An unnamed file, gone with its last descriptor.
int unnamedFile()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tovrik-xvfb-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(pattern.c_str());
    return fd;
}

// What a server wrote into `file`, less the two lines Xvfb writes for every display number it
// finds taken on its way to a free one.
std::string said(int file)
{
    if (file < 0 || ::lseek(file, 0, SEEK_SET) != 0)
        return "  (not kept)\n";
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find("SocketCreateListener() failed") == std::string::npos
            && line.find("server already running") == std::string::npos)
            kept += "  " + line + "\n";
    return kept.empty() ? "  (nothing)\n" : kept;
}

// The display number a server writes into `fd`, up to its newline; nothing when the server
// closes its end first (it ended) or `limit` goes by.
std::optional<std::string> reported(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string number;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return std::nullopt;
        pollfd ready {fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        if (c == '\n')
            return number.empty() ? std::nullopt : std::optional<std::string>(number);
        if (c < '0' || c > '9')
            return std::nullopt;
        number += c;
    }
}

} // namespace

Child::Child(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
             const std::vector<Handed> &handed)
{
    std::vector<std::string> env = extraEnv;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor handed on as itself loses its close-on-exec mark.
    for (const Handed &h : handed)
        posix_spawn_file_actions_adddup2(&actions, h.from, h.to);
    if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child()
{
    if (!ended(false)) {
        ::kill(m_pid, SIGTERM);
        ended(true);
    }
}

bool Child::ended(bool wait)
{
    if (m_pid <= 0 || m_ended)
        return true;
    int status = 0;
    pid_t reaped;
    do
        reaped = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return false;
    m_ended = true;
    if (reaped == m_pid)
        m_status = status;
    return true;
}

bool Child::running()
{
    return !ended(false);
}

std::optional<int> Child::exitCode(std::chrono::milliseconds limit)
{
    for (auto waited = 0ms; !ended(false) && waited < limit; waited += 20ms)
        std::this_thread::sleep_for(20ms);
    if (!ended(false) || !WIFEXITED(m_status))
        return std::nullopt;
    return WEXITSTATUS(m_status);
}

VirtualDisplay::VirtualDisplay()
    : VirtualDisplay("1280x1024x24")
{ }

VirtualDisplay::VirtualDisplay(const std::string &screen, const std::string &server)
{
    const std::string program = server.empty() ? std::string(XVFB_EXECUTABLE) : server;
    for (int attempt = 0; attempt < attempts && !start(program, screen); ++attempt) { }
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server && !m_server->running())
        std::fprintf(stderr, "The X server of %s ended before its display was done with:\n%s",
                     m_name.c_str(), said(m_log).c_str());
    if (m_connection)
        xcb_disconnect(m_connection);
    m_server.reset();
    if (m_log >= 0)
        ::close(m_log);
}

bool VirtualDisplay::start(const std::string &program, const std::string &screen)
{
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    // What the server says goes into a file of its own, to be shown when something is wrong;
    // the close-on-exec marks keep both from any other child, started by another thread, say.
    m_log = unnamedFile();
    std::vector<Handed> handed {{report[1], report[1]}};
    if (m_log >= 0)
        handed.push_back({m_log, STDERR_FILENO});
    m_server.emplace(std::vector<std::string> {program, "-displayfd", std::to_string(report[1]),
                                               "-screen", "0", screen, "-nolisten", "tcp"},
                     std::vector<std::string> {}, handed);
    ::close(report[1]);
    // The server writes its number once it takes connections, and closes its end when it
    // ends: nobody else holds that end.
    const std::optional<std::string> number = reported(report[0], reportLimit);
    ::close(report[0]);

    std::string failure;
    if (!number) {
        failure
            = m_server->running() ? "reported no display in time" : "ended reporting no display";
    } else {
        // Held until the display is done with; the first one proves the server takes them.
        m_connection = xcb_connect((":" + *number).c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            failure = "reported display :" + *number + ", which takes no connection";
        }
    }
    if (failure.empty()) {
        m_name = ":" + *number;
        return true;
    }
    m_server.reset();
    std::fprintf(stderr, "%s %s; it said:\n%s", program.c_str(), failure.c_str(),
                 said(m_log).c_str());
    if (m_log >= 0)
        ::close(m_log);
    m_log = -1;
    return false;
}

} // namespace xsession
