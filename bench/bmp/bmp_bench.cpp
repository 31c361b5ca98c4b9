// Decodes a 2048 x 2048 BMP from memory with this program's reader and with Qt's
// (QImage::loadFromData), at 24 bits per pixel and at 8 bits with a colour table, and prints
// both times and how many times faster this reader is. The goal is at least 1.5 times as fast
// as Qt's on both.
#include "platform/bitmap.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Side = 2048;

std::vector<std::uint8_t> makeFile(int bpp)
{
    std::vector<std::uint32_t> table;
    if (bpp == 8)
        for (std::uint32_t i = 0; i < 256; ++i)
            table.push_back(i * 0x010305u & 0xFFFFFF);
    platform::TBitmap picture(Side, Side, bpp, table);
    for (int y = 0; y < Side; ++y) {
        std::uint8_t *row = picture.ScanLine(y);
        for (std::size_t i = 0; i < picture.RowBytes(); ++i)
            row[i] = std::uint8_t(i * 7 + std::size_t(y) * 13);
    }
    return picture.SaveToMemory();
}

const std::vector<std::uint8_t> &file(int bpp)
{
    static std::map<int, std::vector<std::uint8_t>> files;
    auto &f = files[bpp];
    if (f.empty())
        f = makeFile(bpp);
    return f;
}

void OurReader(benchmark::State &state)
{
    const auto &data = file(int(state.range(0)));
    for (auto _ : state) {
        platform::TBitmap b;
        b.LoadFromMemory(data.data(), data.size());
        benchmark::DoNotOptimize(b.ScanLine(Side - 1));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}

void QtReader(benchmark::State &state)
{
    const auto &data = file(int(state.range(0)));
    for (auto _ : state) {
        QImage image;
        if (!image.loadFromData(data.data(), int(data.size()), "BMP"))
            state.SkipWithError("Qt could not read the file");
        benchmark::DoNotOptimize(image.constScanLine(Side - 1));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}

BENCHMARK(OurReader)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(QtReader)->Arg(24)->Arg(8)->Unit(benchmark::kMillisecond);

// Collects the time of each benchmark so that the ratios can be printed at the end: the median
// when the run is repeated (--benchmark_repetitions), the single measurement otherwise.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                singles[name] = run.GetAdjustedRealTime();
        }
    }

    const double *time(const std::string &name) const
    {
        if (auto it = medians.find(name); it != medians.end())
            return &it->second;
        if (auto it = singles.find(name); it != singles.end())
            return &it->second;
        return nullptr;
    }

private:
    std::map<std::string, double> medians, singles;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *bpp : {"24", "8"}) {
        const double *ours = reporter.time(std::string("OurReader/") + bpp);
        const double *qt = reporter.time(std::string("QtReader/") + bpp);
        if (!ours || !qt)
            continue;
        std::printf("%s-bit 2048x2048 from memory: this reader %.3f ms, Qt %.3f ms: %.2fx as fast "
                    "(goal: at least 1.5x)\n",
                    bpp, *ours, *qt, *qt / *ours);
    }
    benchmark::Shutdown();
    return 0;
}
