// Start-up where users see it: the real editor binary under Xvfb with the X11 platform, from the
// moment its process is started to its first frame reaching the X server, against three
// yardsticks: the editor's window built from stock Qt widgets (stock_form_first_paint.cpp: the
// same 34 controls at the same places with the same texts and fonts, in plain Qt, the floor the
// editor is held to), a window with one label (a window that shows text pays for Qt's font set-up
// before its first paint, as the editor does) and a bare window. A preloaded shim
// (first_paint_shim.cpp) reports the first frame and ends each program there; the programs
// themselves are the real ones, unchanged. The four take turns, the order turning every round;
// the figures are medians over the rounds with their spread (lowest to highest), each process's
// peak resident memory beside them, and the editor's time against each yardstick as the ratio of
// the medians with the spread of the ratios within each round.
//
// Usage: startup_bench [--rounds N] [--editor PATH] [--compare PATH]
// --compare adds another build of the editor (an earlier one, say) to the same rounds, measured
// and reported as the editor is.
// Goals: the editor at most 1.02 times the stock-widget window to the first frame, and at most
// 1.15 times the one-label window to the first frame and in memory.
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

// "median (lowest-highest)"
std::string spread(const std::vector<double> &v, const char *format)
{
    if (v.empty())
        return "-";
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    char text[96];
    const std::string f = std::string(format) + " (" + format + "-" + format + ")";
    std::snprintf(text, sizeof text, f.c_str(), median(v), *low, *high);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 30;
    std::string editor = EDITOR_EXECUTABLE;
    std::string compared;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--editor") == 0)
            editor = argv[i + 1];
        else if (std::strcmp(argv[i], "--compare") == 0)
            compared = argv[i + 1];
    }

    // The same private runtime folder for all, as a desktop session would give them.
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
    // The editors first; the yardsticks in the order of their report.
    std::vector<Program> programs = {{"editor", {editor}, {}, {}, {}}};
    if (!compared.empty())
        programs.push_back({"compared editor", {compared}, {}, {}, {}});
    const std::size_t editors = programs.size();
    programs.push_back({"stock-widget window", {STOCK_FORM_FIRST_PAINT}, {}, {}, {}});
    programs.push_back({"one-label window", {BARE_FIRST_PAINT, "--text"}, {}, {}, {}});
    programs.push_back({"bare window", {BARE_FIRST_PAINT}, {}, {}, {}});
    const std::size_t count = programs.size();
    // One round unmeasured, so that every program starts from a warm page cache.
    for (Program &p : programs)
        runOnce(p.argv, display.name());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < count; ++k) {
            Program &p = programs[(std::size_t(r) + k) % count];
            const std::optional<Sample> s = runOnce(p.argv, display.name());
            if (!s) {
                std::fprintf(stderr, "startup_bench: %s failed\n", p.name);
                return 1;
            }
            p.ms.push_back(s->firstFrameMs);
            p.cpu.push_back(s->cpuMs);
            p.mib.push_back(s->peakMiB);
        }

    std::printf("Process start to first frame flushed, under Xvfb (xcb), %d alternating rounds: "
                "medians (lowest-highest)\n",
                rounds);
    std::printf("%-20s %-26s %-26s %-22s\n", "program", "first frame, ms", "cpu time, ms",
                "peak memory, MiB");
    for (const Program &p : programs)
        std::printf("%-20s %-26s %-26s %-22s\n", p.name, spread(p.ms, "%.2f").c_str(),
                    spread(p.cpu, "%.2f").c_str(), spread(p.mib, "%.1f").c_str());

    // A round runs every program once, close together in time, so the ratio within a round
    // shows how much of the spread is the machine's rather than the editor's.
    const auto against = [&](const char *what, const std::vector<double> &editorValues,
                             const std::vector<double> &yardstickValues) {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < editorValues.size(); ++r)
            ratios.push_back(editorValues[r] / yardstickValues[r]);
        std::sort(ratios.begin(), ratios.end());
        const auto quartile = [&](std::size_t q) { return ratios[(ratios.size() - 1) * q / 4]; };
        std::printf("  %-12s %6.3f   per round: median %.3f, middle half %.3f-%.3f, all "
                    "%.3f-%.3f\n",
                    what, median(editorValues) / median(yardstickValues), median(ratios),
                    quartile(1), quartile(3), ratios.front(), ratios.back());
    };
    for (std::size_t i = 0; i < editors; ++i) {
        const Program &e = programs[i];
        std::printf("\nThe %s against each yardstick: the ratio of the medians, and the ratios "
                    "within each round\n",
                    e.name);
        for (std::size_t k = editors; k < count; ++k) {
            const Program &p = programs[k];
            std::printf("%s\n", p.name);
            against("first frame", e.ms, p.ms);
            against("cpu time", e.cpu, p.cpu);
            against("peak memory", e.mib, p.mib);
        }
    }
    if (editors > 1) {
        std::printf("\nThe editor against the compared editor\n");
        against("first frame", programs[0].ms, programs[1].ms);
        against("cpu time", programs[0].cpu, programs[1].cpu);
        against("peak memory", programs[0].mib, programs[1].mib);
    }
    std::printf("Goals: the editor at most 1.02 times the stock-widget window to the first frame; "
                "at most 1.15 times the one-label window to the first frame and in peak "
                "memory.\n");
    ::rmdir(runtime);
    return 0;
}
