// The floor of `tvk paint` on a text zone file: what any program has to do to paint a key map
// from zone lines, and nothing more. It reads the file, parses each line "x y w h CODE [LOCK]"
// (signed 32-bit integers, a code 0 to 127, LOCK 1 or 0; "#" starts a comment) and paints the
// zone at once, clipped to the 320 x 120 area as the editor's Render clips, then writes the
// 38,400 cells with the same durability as tvk. Key names and entry texts are not taken: the
// floor reads only the numeric lines the benchmark's files hold. Plain C++, none of the
// project's code.
// Usage: tvk_paint_floor ZONES.txt OUT.map
#include "durable.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 320;
constexpr int Rows = 120;

[[noreturn]] void refuse(std::size_t line, const char *what)
{
    std::fprintf(stderr, "tvk_paint_floor: line %zu: %s\n", line, what);
    std::exit(1);
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// A signed 32-bit decimal integer at p; false for anything else.
bool number(const char *&p, const char *end, std::int64_t &value)
{
    while (p < end && blank(*p))
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    const char *start = p;
    std::uint64_t v = 0;
    for (unsigned digit; p < end && (digit = unsigned(*p) - '0') <= 9; ++p)
        v = v * 10 + digit;
    if (p == start || p - start > 10 || (p < end && !blank(*p)))
        return false;
    value = negative ? -std::int64_t(v) : std::int64_t(v);
    return value >= INT32_MIN && value <= INT32_MAX;
}

void paint(unsigned char *map, std::int64_t l, std::int64_t t, std::int64_t w, std::int64_t h,
           unsigned char cell)
{
    // Render's clipping, quirk included: a right or bottom edge past the last column or row
    // but one is cut at the area's edge.
    if (l < 0) {
        w += l;
        l = 0;
    }
    if (t < 0) {
        h += t;
        t = 0;
    }
    if (l + w > Width - 1)
        w = Width - l;
    if (t + h > Rows - 1)
        h = Rows - t;
    if (w < 1 || h < 1)
        return;
    for (std::int64_t y = t; y < t + h; ++y)
        std::memset(map + y * Width + l, cell, std::size_t(w));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tvk_paint_floor ZONES.txt OUT.map\n");
        return 1;
    }
    const floors::Bytes file = floors::readFile(argv[1]);
    std::vector<unsigned char> map(std::size_t(Width) * Rows);
    const char *p = reinterpret_cast<const char *>(file.data());
    const char *const end = p + file.size;
    std::size_t line = 0;
    while (p < end) {
        ++line;
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!eol)
            eol = end;
        const char *hash = static_cast<const char *>(std::memchr(p, '#', std::size_t(eol - p)));
        const char *stop = hash ? hash : eol;
        const char *q = p;
        while (q < stop && blank(*q))
            ++q;
        if (q < stop) {
            std::int64_t v[5];
            for (auto &value : v)
                if (!number(q, stop, value))
                    refuse(line, "not a zone");
            if (v[4] < 0 || v[4] > 127)
                refuse(line, "code outside 0-127");
            while (q < stop && blank(*q))
                ++q;
            bool locked = false;
            if (q < stop && (*q == '1' || *q == '0')) {
                locked = *q == '1';
                ++q;
            }
            while (q < stop && blank(*q))
                ++q;
            if (q != stop)
                refuse(line, "not a zone");
            paint(map.data(), v[0], v[1], v[2], v[3],
                  static_cast<unsigned char>(v[4] | (locked ? 0x80 : 0)));
        }
        p = eol == end ? end : eol + 1;
    }
    floors::writeFileDurably(argv[2], map.data(), map.size());
    return 0;
}
