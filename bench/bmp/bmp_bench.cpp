// This program's BMP reader against Qt's (QImage), on the pictures the editor and tvk really
// load: 320 x 120 and 2048 x 2048, at 1, 4, 8, 24 and 32 bits per pixel and run-length coded at 8
// and 4 bits, each from a file and from memory. Beside them the floor: a plain read of the file
// into one buffer (from a file), or a copy of the bytes into one fresh buffer (from memory).
//
// Every figure comes from processes of its own, so that no case inherits another's heap: this
// program starts itself once per reader and case, the readers taking turns round after round,
// and reports medians.
// - in-process: the median time of one load among repeated loads in one process;
// - fresh process: the time of the one picture a process loads before it exits (after one load
//   of a one-pixel picture from memory, which takes what a reader costs a process once, such as
//   Qt's search for image plugins), and the whole process's wall time;
// - 200 loads in one process: the page faults they take together;
// - memory: how far the process's peak resident memory rises over its size before the load.
//
// Usage: bmp_bench [--rounds N] [--fresh N] [--filter TEXT] [--write DIR]
#include "image/bitmap.h"

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void put32(std::uint8_t *p, std::uint32_t v)
{
    put16(p, v);
    put16(p + 2, v >> 16);
}

// The colour index of pixel (x, y) of the test picture: flat areas and edges, as a toolbar's
// artwork has them, so that run-length coding finds runs of many lengths.
unsigned indexAt(int x, int y, unsigned colours)
{
    return unsigned((x / 11 + y / 7 + ((x * y) >> 9)) % int(colours));
}

std::vector<std::uint32_t> palette(int bpp)
{
    std::vector<std::uint32_t> table;
    for (std::uint32_t i = 0; i < (1u << bpp); ++i)
        table.push_back((i * 0x3F1F0Fu) & 0xFFFFFF);
    return table;
}

Bytes uncompressed(int width, int height, int bpp)
{
    const bool indexed = bpp <= 8;
    image::TBitmap picture(width, height, indexed ? bpp : 24,
                           indexed ? palette(bpp) : std::vector<std::uint32_t> {});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned i = indexAt(x, y, indexed ? (1u << bpp) : 256u);
            picture.SetPixel(x, y, indexed ? i : (i * 0x3F1F0Fu) & 0xFFFFFF);
        }
    Bytes file = picture.SaveToMemory();
    if (bpp != 32)
        return file;
    // The writer stores 24 bits; the same pixels as 32-bit BI_RGB rows.
    const std::size_t offBits = 54;
    Bytes out(file.begin(), file.begin() + offBits);
    put16(out.data() + 28, 32);
    const std::size_t inStride = (std::size_t(width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *in = file.data() + offBits + std::size_t(y) * inStride;
        for (int x = 0; x < width; ++x, in += 3)
            out.insert(out.end(), {in[0], in[1], in[2], 0});
    }
    put32(out.data() + 2, std::uint32_t(out.size()));
    put32(out.data() + 34, std::uint32_t(out.size() - offBits));
    return out;
}

// Run-length coded rows of the same picture: runs of equal indices as repeat codes, everything
// else as absolute runs, a line end after each row and the end-of-bitmap code last.
Bytes runLength(int width, int height, int bpp)
{
    const unsigned colours = 1u << bpp;
    Bytes file(54 + 4 * colours, 0);
    Bytes codes;
    for (int y = 0; y < height; ++y) { // bottom-up, as the data stores rows
        const int row = height - 1 - y;
        int x = 0;
        while (x < width) {
            int n = 1;
            while (x + n < width && n < 255
                   && indexAt(x + n, row, colours) == indexAt(x, row, colours))
                ++n;
            if (n >= 3 || width - x < 3) {
                const unsigned v = indexAt(x, row, colours);
                codes.insert(codes.end(), {std::uint8_t(n), std::uint8_t(bpp == 4 ? v * 17 : v)});
                x += n;
                continue;
            }
            // An absolute run up to where the next repeat of three starts.
            int m = 0;
            while (x + m < width && m < 254) {
                const unsigned v = indexAt(x + m, row, colours);
                if (x + m + 2 < width && indexAt(x + m + 1, row, colours) == v
                    && indexAt(x + m + 2, row, colours) == v)
                    break;
                ++m;
            }
            m = std::max(m, 3);
            m = std::min(m, width - x);
            codes.insert(codes.end(), {0, std::uint8_t(m)});
            Bytes run;
            for (int i = 0; i < m; ++i) {
                const unsigned v = indexAt(x + i, row, colours);
                if (bpp == 8)
                    run.push_back(std::uint8_t(v));
                else if (i % 2 == 0)
                    run.push_back(std::uint8_t(v << 4));
                else
                    run.back() |= std::uint8_t(v);
            }
            if (run.size() % 2)
                run.push_back(0);
            codes.insert(codes.end(), run.begin(), run.end());
            x += m;
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});

    std::uint8_t *f = file.data();
    f[0] = 'B';
    f[1] = 'M';
    put32(f + 10, std::uint32_t(file.size()));
    put32(f + 14, 40);
    put32(f + 18, std::uint32_t(width));
    put32(f + 22, std::uint32_t(height));
    put16(f + 26, 1);
    put16(f + 28, std::uint32_t(bpp));
    put32(f + 30, bpp == 8 ? 1 : 2);
    put32(f + 34, std::uint32_t(codes.size()));
    const auto table = palette(bpp);
    for (unsigned i = 0; i < colours; ++i) {
        f[54 + 4 * i] = std::uint8_t(table[i] >> 16);
        f[54 + 4 * i + 1] = std::uint8_t(table[i] >> 8);
        f[54 + 4 * i + 2] = std::uint8_t(table[i]);
    }
    file.insert(file.end(), codes.begin(), codes.end());
    put32(file.data() + 2, std::uint32_t(file.size()));
    return file;
}

struct Case
{
    std::string name; // also the file's name
    int width, height, bpp;
    bool rle;
    std::size_t fileBytes = 0;
    std::size_t decodedBytes = 0; // a decoded picture's block; 0 where rows stay in the file's
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (auto [w, h] : {std::pair {320, 120}, std::pair {2048, 2048}})
        for (auto [bpp, rle] : {std::pair {1, false},
                                {4, false},
                                {8, false},
                                {24, false},
                                {32, false},
                                {8, true},
                                {4, true}}) {
            Case c {std::to_string(w) + "x" + std::to_string(h) + "-" + (rle ? "rle" : "")
                        + std::to_string(bpp),
                    w, h, bpp, rle};
            const std::size_t pixels = std::size_t(w) * std::size_t(h);
            if (rle)
                c.decodedBytes = pixels * std::size_t(bpp) / 8;
            else if (bpp == 16)
                c.decodedBytes = pixels * 3;
            all.push_back(c);
        }
    return all;
}

std::string dataDir()
{
    return (std::filesystem::temp_directory_path()
            / ("tovrik-bmp-bench-" + std::to_string(::getuid())))
        .string();
}

Bytes readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- the child: one reader, one case ----

long minorFaults()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Resident and peak resident memory in KiB.
long statusKiB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// One load by `reader` from `source`, timed; what it loaded is dropped after the clock stops.
double loadOnce(const std::string &reader, const std::string &source, const std::string &path,
                const Bytes &bytes)
{
    if (reader == "ours") {
        image::TBitmap b;
        const auto start = Clock::now();
        if (source == "file")
            b.LoadFromFile(path);
        else
            b.LoadFromMemory(bytes.data(), bytes.size());
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (b.Empty())
            std::exit(3);
        return us;
    }
    if (reader == "qt") {
        QImage image;
        const auto start = Clock::now();
        const bool ok = source == "file"
            ? image.load(QString::fromStdString(path), "BMP")
            : image.loadFromData(bytes.data(), int(bytes.size()), "BMP");
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (!ok)
            std::exit(3);
        return us;
    }
    // The floor.
    const auto start = Clock::now();
    std::uint8_t *buffer = nullptr;
    std::size_t size = 0;
    if (source == "file") {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st
        { };
        if (fd < 0 || ::fstat(fd, &st) != 0)
            std::exit(3);
        size = std::size_t(st.st_size);
        buffer = static_cast<std::uint8_t *>(std::malloc(size));
        if (!buffer || ::read(fd, buffer, size) != ssize_t(size))
            std::exit(3);
        ::close(fd);
    } else {
        size = bytes.size();
        buffer = static_cast<std::uint8_t *>(std::malloc(size));
        if (!buffer)
            std::exit(3);
        std::memcpy(buffer, bytes.data(), size);
    }
    // The copy escapes, so that it cannot be left out.
    static std::uint8_t *volatile sink = nullptr;
    sink = buffer;
    if (sink == nullptr)
        std::exit(3);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    std::free(buffer);
    return us;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Prints its figures on one line for the parent.
int child(const std::string &mode, const std::string &reader, const std::string &source,
          const std::string &path, int loads)
{
    const Bytes bytes = source == "memory" ? readAll(path) : Bytes();
    if (mode == "once") {
        // What a process pays once for a reader at all (Qt looks for image plugins at its first
        // load) is left out by one load of a one-pixel picture; the wall time keeps it.
        static const std::uint8_t onePixel[]
            = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
               0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0, 0, 0, 0,
               0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 1,  2, 3, 0};
        const Bytes tiny(std::begin(onePixel), std::end(onePixel));
        loadOnce(reader, "memory", path, tiny);
        // The peak is counted from here: the program and, from memory, the file's bytes are
        // already resident.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKiB("VmRSS:");
        const long faultsBefore = minorFaults();
        const double us = loadOnce(reader, source, path, bytes);
        const long faults = minorFaults() - faultsBefore;
        const long peak = statusKiB("VmHWM:");
        std::printf("%.3f %ld %ld\n", us, peak - before, faults * (::sysconf(_SC_PAGESIZE) / 1024));
        return 0;
    }
    if (mode == "faults") {
        const long before = minorFaults();
        for (int i = 0; i < loads; ++i)
            loadOnce(reader, source, path, bytes);
        std::printf("%ld\n", minorFaults() - before);
        return 0;
    }
    // Repeated loads: a few to settle the heap, then the timed ones.
    for (int i = 0; i < 3; ++i)
        loadOnce(reader, source, path, bytes);
    std::vector<double> times;
    for (int i = 0; i < loads; ++i)
        times.push_back(loadOnce(reader, source, path, bytes));
    std::printf("%.3f\n", median(times));
    return 0;
}

// ---- the parent ----

std::string self;

// Runs this program as a child and returns what it printed, with its wall time in µs.
std::string runChild(const std::vector<std::string> &args, double *wallUs = nullptr)
{
    int out[2];
    if (::pipe(out) != 0)
        std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char *> argv;
    argv.push_back(self.data());
    std::vector<std::string> copy = args;
    for (std::string &a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        std::exit(2);
    ::close(out[1]);
    std::string text;
    char chunk[256];
    ssize_t n;
    while ((n = ::read(out[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (wallUs)
        *wallUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bmp_bench: a child failed (%s %s %s)\n", args[1].c_str(),
                     args[2].c_str(), args[4].c_str());
        std::exit(2);
    }
    return text;
}

const char *const Readers[] = {"ours", "qt", "floor"};

std::string ratioText(double qt, double ours)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours > 0 ? qt / ours : 0.0);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    self = argv[0];
    if (argc == 7 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], argv[3], argv[4], argv[5], std::atoi(argv[6]));

    int rounds = 5, fresh = 15, repeats = 25;
    std::string filter, keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rounds")
            rounds = std::atoi(argv[i + 1]);
        else if (option == "--fresh")
            fresh = std::atoi(argv[i + 1]);
        else if (option == "--filter")
            filter = argv[i + 1];
        else if (option == "--write")
            keep = argv[i + 1];
    }

    // With --write DIR only the pictures are written there, to look at them with other tools.
    const std::string dir = keep.empty() ? dataDir() : keep;
    std::filesystem::create_directories(dir);
    std::vector<Case> all;
    for (Case c : cases()) {
        if (!filter.empty() && c.name.find(filter) == std::string::npos)
            continue;
        const Bytes file
            = c.rle ? runLength(c.width, c.height, c.bpp) : uncompressed(c.width, c.height, c.bpp);
        c.fileBytes = file.size();
        std::ofstream(dir + "/" + c.name + ".bmp", std::ios::binary)
            .write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
        all.push_back(c);
    }
    auto pathOf = [&](const Case &c) { return dir + "/" + c.name + ".bmp"; };
    if (!keep.empty())
        return 0;

    std::printf("Each figure is the median over alternating rounds of separate processes.\n");
    std::printf("Ratio: Qt's time / this reader's (goal: at least 1.5 in-process, 3 for 8-bit "
                "2048x2048 from a file, 1.3 in a fresh process).\n\n");

    // In-process: repeated loads.
    std::printf("In-process, one load among %d in one process (µs), %d rounds\n", repeats, rounds);
    std::printf("%-16s %-7s %10s %10s %7s %10s %9s\n", "case", "from", "ours", "Qt", "ratio",
                "floor", "ours/flr");
    for (const Case &c : all)
        for (const char *source : {"file", "memory"}) {
            std::vector<double> t[3];
            for (int r = 0; r < rounds; ++r)
                for (int k = 0; k < 3; ++k) {
                    const int i = (r + k) % 3;
                    t[i].push_back(std::atof(runChild({"--child", "repeat", Readers[i], source,
                                                       pathOf(c), std::to_string(repeats)})
                                                 .c_str()));
                }
            const double ours = median(t[0]), qt = median(t[1]), floor = median(t[2]);
            std::printf("%-16s %-7s %10.1f %10.1f %7s %10.1f %9.2f\n", c.name.c_str(), source, ours,
                        qt, ratioText(qt, ours).c_str(), floor, ours / floor);
        }

    // Fresh processes: one load, then exit.
    std::printf("\nFresh process, its one load from a file (µs) and the process's wall time (ms), "
                "%d rounds\n",
                fresh);
    std::printf("%-16s %10s %10s %7s %10s   %8s %8s %8s\n", "case", "ours", "Qt", "ratio", "floor",
                "ours ms", "Qt ms", "floor ms");
    struct Memory
    {
        long peak[3] {}, touched[3] {};
    };
    std::vector<Memory> memory(all.size());
    for (std::size_t ci = 0; ci < all.size(); ++ci) {
        const Case &c = all[ci];
        std::vector<double> t[3], wall[3], kib[3], touched[3];
        for (int r = 0; r < fresh; ++r)
            for (int k = 0; k < 3; ++k) {
                const int i = (r + k) % 3;
                double us = 0;
                const std::string out
                    = runChild({"--child", "once", Readers[i], "file", pathOf(c), "1"}, &us);
                double load = 0, peak = 0, fresh = 0;
                std::sscanf(out.c_str(), "%lf %lf %lf", &load, &peak, &fresh);
                t[i].push_back(load);
                wall[i].push_back(us / 1000);
                kib[i].push_back(peak);
                touched[i].push_back(fresh);
            }
        for (int i = 0; i < 3; ++i) {
            memory[ci].peak[i] = long(median(kib[i]));
            memory[ci].touched[i] = long(median(touched[i]));
        }
        const double ours = median(t[0]), qt = median(t[1]);
        std::printf("%-16s %10.1f %10.1f %7s %10.1f   %8.2f %8.2f %8.2f\n", c.name.c_str(), ours,
                    qt, ratioText(qt, ours).c_str(), median(t[2]), median(wall[0]), median(wall[1]),
                    median(wall[2]));
    }

    // Page faults of 200 loads in one process.
    std::printf("\n200 loads from a file in one process: minor page faults\n");
    std::printf("%-16s %10s %10s %10s\n", "case", "ours", "Qt", "floor");
    for (const Case &c : all) {
        long f[3];
        for (int i = 0; i < 3; ++i)
            f[i] = std::atol(
                runChild({"--child", "faults", Readers[i], "file", pathOf(c), "200"}).c_str());
        std::printf("%-16s %10ld %10ld %10ld\n", c.name.c_str(), f[0], f[1], f[2]);
    }

    // Peak memory of one load.
    std::printf("\nMemory of one load from a file in a fresh process (KiB): the rise of the peak "
                "resident size (the kernel's count, coarse for small pictures) and the pages the "
                "load touched first (its page faults). Goal: at most the file + 64 KiB where rows "
                "stay in the file, the file + the decoded picture otherwise\n");
    std::printf("%-16s %8s %8s   %8s %8s %8s   %8s %8s %8s\n", "case", "file", "goal", "peak", "Qt",
                "floor", "touched", "Qt", "floor");
    for (std::size_t ci = 0; ci < all.size(); ++ci) {
        const Case &c = all[ci];
        const long file = long((c.fileBytes + 1023) / 1024);
        const long goal
            = c.decodedBytes ? long((c.fileBytes + c.decodedBytes + 1023) / 1024) : file + 64;
        const Memory &m = memory[ci];
        std::printf("%-16s %8ld %8ld   %8ld %8ld %8ld   %8ld %8ld %8ld\n", c.name.c_str(), file,
                    goal, m.peak[0], m.peak[1], m.peak[2], m.touched[0], m.touched[1],
                    m.touched[2]);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
