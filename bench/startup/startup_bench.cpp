// Start-up where users see it: the real editor binary under Xvfb with the X11 platform, from the
// moment its process is started to its first frame reaching the X server, against a bare Qt
// window and a window with one label (the fair yardstick: a window that shows text pays for
// Qt's font set-up before its first paint, as the editor does). A preloaded shim
// (first_paint_shim.cpp) reports the first frame and ends each program there; the programs
// themselves are the real ones, unchanged. The three take turns, the order turning every round;
// the figures are medians, with each process's peak resident memory beside them.
//
// Usage: startup_bench [--rounds N] [--editor PATH]
// Goal: the editor at most 1.15 times the one-label window, to the first frame and in memory.
#include "xsession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

long long monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv)
{
    std::vector<std::string> env = extraEnv;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0
            && std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            env.emplace_back(*e);
    std::vector<char *> args, envp;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0)
        return -1;
    return pid;
}

struct Sample
{
    double firstFrameMs;
    double cpuMs; // user and system time of the process, which other load disturbs less
    double peakMiB;
};

// One run of `argv`: the time from its start to its first frame, and its peak memory.
std::optional<Sample> runOnce(const std::vector<std::string> &argv, const std::string &display)
{
    int report[2];
    if (::pipe(report) != 0)
        return std::nullopt;
    const long long start = monotonicNs();
    const pid_t pid = spawn(argv,
                            {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                             std::string("LD_PRELOAD=") + FIRST_PAINT_SHIM,
                             "TOVRIK_FIRST_PAINT_FD=" + std::to_string(report[1])});
    ::close(report[1]);
    std::string text;
    char chunk[64];
    ssize_t n;
    while ((n = ::read(report[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, std::size_t(n));
    ::close(report[0]);
    int status = 0;
    rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) != 0 || text.empty())
        return std::nullopt;
    const auto ms
        = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return Sample {double(std::atoll(text.c_str()) - start) / 1e6,
                   ms(usage.ru_utime) + ms(usage.ru_stime), double(usage.ru_maxrss) / 1024};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 30;
    std::string editor = EDITOR_EXECUTABLE;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--editor") == 0)
            editor = argv[i + 1];
    }

    // The same private runtime folder for all three, as a desktop session would give them.
    char runtime[] = "/tmp/tovrik-startup-XXXXXX";
    if (!::mkdtemp(runtime)) {
        std::fprintf(stderr, "startup_bench: no runtime folder\n");
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);

    xsession::VirtualDisplay display;
    if (display.name().empty()) {
        std::fprintf(stderr, "startup_bench: Xvfb did not start\n");
        return 1;
    }
    struct Program
    {
        const char *name;
        std::vector<std::string> argv;
        std::vector<double> ms, cpu, mib;
    };
    Program programs[] = {{"editor", {editor}, {}, {}, {}},
                          {"one-label window", {BARE_FIRST_PAINT, "--text"}, {}, {}, {}},
                          {"bare window", {BARE_FIRST_PAINT}, {}, {}, {}}};
    // One round unmeasured, so that every program starts from a warm page cache.
    for (Program &p : programs)
        runOnce(p.argv, display.name());
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 3; ++k) {
            Program &p = programs[(r + k) % 3];
            const std::optional<Sample> s = runOnce(p.argv, display.name());
            if (!s) {
                std::fprintf(stderr, "startup_bench: %s failed\n", p.name);
                return 1;
            }
            p.ms.push_back(s->firstFrameMs);
            p.cpu.push_back(s->cpuMs);
            p.mib.push_back(s->peakMiB);
        }

    std::printf("Process start to first frame flushed, under Xvfb (xcb), medians of %d "
                "alternating rounds\n",
                rounds);
    std::printf("%-18s %12s %12s %12s %14s %14s %14s\n", "program", "first frame", "cpu time",
                "peak memory", "time / label", "cpu / label", "memory / label");
    const double labelMs = median(programs[1].ms), labelCpu = median(programs[1].cpu),
                 labelMiB = median(programs[1].mib);
    for (const Program &p : programs)
        std::printf("%-18s %9.2f ms %9.2f ms %8.1f MiB %14.2f %14.2f %14.2f\n", p.name,
                    median(p.ms), median(p.cpu), median(p.mib), median(p.ms) / labelMs,
                    median(p.cpu) / labelCpu, median(p.mib) / labelMiB);
    std::printf("Goal: the editor at most 1.15 times the one-label window to the first frame and "
                "in peak memory.\n");
    ::rmdir(runtime);
    return 0;
}
