#pragma once

// What the tests that run real programs on their own X display share: child processes, their
// output, and a private Xvfb.
#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

namespace xsession {

using namespace std::chrono_literals;

// A descriptor of ours that a child gets as descriptor `to`.
struct Handed
{
    int from;
    int to;
};

// A child process, killed and reaped when it goes out of scope. It inherits our environment
// with `extraEnv` before it (the first of two settings of a name is the one that counts), and
// of our descriptors those not marked close-on-exec, and those of `handed`.
class Child
{
public:
    Child(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
          const std::vector<Handed> &handed = {});
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    bool running();
    // Waits up to `limit` for the process to end; its exit code, or nothing when it did not
    // end normally in time.
    std::optional<int> exitCode(std::chrono::milliseconds limit);

private:
    // Whether the process has ended, waiting for it when `wait`; its status is kept the first
    // time, when its number is given back to the system.
    bool ended(bool wait);

    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = -1; // as waitpid gives it; -1 for no end by exit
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

// An Xvfb of its own on a display number that the server picks and reports (-displayfd), with
// a connection of ours held to it for as long as this lives, so that the server neither resets
// between the test's clients nor counts as up before it takes connections. A server that ends
// or reports nothing in time, or whose display takes no connection, is stopped and another
// started, a few times over. What such a server said, or one that ends before this does, goes
// to standard error.
class VirtualDisplay
{
public:
    VirtualDisplay();
    // `screen` as Xvfb's -screen takes it ("1280x1024x24"); `server`, a program to run in
    // Xvfb's place with Xvfb's arguments.
    explicit VirtualDisplay(const std::string &screen, const std::string &server = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
    // ":N"; empty when no server came up.
    const std::string &name() const { return m_name; }

private:
    bool start(const std::string &program, const std::string &screen);

    std::optional<Child> m_server;
    int m_log = -1; // the server's standard error
    xcb_connection_t *m_connection = nullptr;
    std::string m_name;
};

} // namespace xsession
