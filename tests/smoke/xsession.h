#pragma once

// What the tests that run real programs on their own X display share: child processes, their
// output, and a private Xvfb.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace xsession {

using namespace std::chrono_literals;

// A child process, killed and reaped when it goes out of scope.
class Child
{
public:
    Child(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
          int keepFd = -1)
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
        (void)keepFd; // inherited: spawned processes keep descriptors not marked close-on-exec
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    bool running() const
    {
        int status = 0;
        return m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }
    // Waits up to `limit` for the process to end; its exit code, or nothing when it did not
    // end normally in time.
    std::optional<int> exitCode(std::chrono::milliseconds limit)
    {
        for (auto waited = 0ms; waited < limit; waited += 20ms) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                if (WIFEXITED(status))
                    return WEXITSTATUS(status);
                return std::nullopt;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
};

inline std::string output(const std::string &command)
{
    std::string text;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

inline std::optional<std::string> match(const std::string &text, const char *pattern, int group = 1)
{
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern)))
        return std::nullopt;
    return m[group].str();
}

// Starts Xvfb on a display number it picks itself, and waits until it takes connections.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_server.emplace(std::vector<std::string> {XVFB_EXECUTABLE, "-displayfd",
                                                   std::to_string(fds[1]), "-screen", "0",
                                                   "1280x1024x24", "-nolisten", "tcp"},
                         std::vector<std::string> {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    const std::string &name() const { return m_name; }

private:
    std::optional<Child> m_server;
    std::string m_name;
};

} // namespace xsession
