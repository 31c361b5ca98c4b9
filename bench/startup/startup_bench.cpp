#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// Runs `program` to its end; returns its wall time in milliseconds, or a negative value when it
// failed.
double runOnce(const char *program, const char *argument = nullptr)
{
    char *argv[] = {const_cast<char *>(program), const_cast<char *>(argument), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The editor window against a bare Qt window of the same size, each a whole process that
// quits at its first paint, run alternately (the order turning every round) so that all see
// the same state of the machine. Goal: the editor at most 1.15 times the bare window
// ("ratio"). "ratio_vs_text" compares with the bare window showing one line of text, which
// pays for Qt's font database as the editor must.
void BM_StartupEditorVsBareWindow(benchmark::State &state)
{
    struct Program
    {
        const char *path;
        const char *argument;
        double total = 0;
    };
    Program programs[] = {
        {EDITOR_FIRST_PAINT, nullptr}, {BARE_FIRST_PAINT, nullptr}, {BARE_FIRST_PAINT, "--text"}};
    std::int64_t rounds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            Program &p = programs[(rounds + i) % 3];
            const double ms = runOnce(p.path, p.argument);
            if (ms < 0) {
                state.SkipWithError("a start-up program failed");
                return;
            }
            p.total += ms;
        }
        ++rounds;
    }
    const double n = double(rounds);
    state.counters["editor_ms"] = programs[0].total / n;
    state.counters["bare_ms"] = programs[1].total / n;
    state.counters["text_ms"] = programs[2].total / n;
    state.counters["ratio"] = programs[0].total / programs[1].total;
    state.counters["ratio_vs_text"] = programs[0].total / programs[2].total;
}
BENCHMARK(BM_StartupEditorVsBareWindow)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Both programs draw offscreen unless the caller chose a platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
