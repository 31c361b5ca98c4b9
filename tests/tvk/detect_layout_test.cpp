// tvk detect on the pictures tvk layout draws from the keyboards kept in tests/data/layouts: every
// cap comes back as the rectangle drawn, named from the layout's map, and a round trip through
// tvk paint gives the map's cells back over every cap.
#include "tvk_process.h"

#include "keymap/keymap.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>

using namespace tvktest;

namespace {

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const Rect &o) const
    {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// The cells a set of rectangles covers on the toolbar, and how many times each is covered.
std::vector<int> coverage(const std::vector<Rect> &rects)
{
    std::vector<int> cells(std::size_t(keymap::MapCells), 0);
    for (const Rect &r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                ++cells[std::size_t(keymap::cellIndex(x, y))];
    return cells;
}

std::string rectText(const std::vector<Rect> &rects)
{
    std::string text;
    for (const Rect &r : rects)
        text += (text.empty() ? "" : ", ") + std::to_string(r.x) + " " + std::to_string(r.y) + " "
            + std::to_string(r.w) + " " + std::to_string(r.h);
    return text;
}

// A key as tvk layout binds it: its pitch rectangles (two for an ISO Enter) and its key, as
// tvk detect names a key ("KBD_f1", "KBD_f1 locked"), "?" for a key left None.
struct LayoutKey
{
    std::vector<Rect> pitches;
    std::string key;
    // The cap drawn on the pitches: a pixel in from their right and bottom.
    std::vector<Rect> drawn() const
    {
        std::vector<Rect> caps;
        for (const Rect &p : pitches)
            caps.push_back({p.x, p.y, p.w - 1, p.h - 1});
        return caps;
    }
};

// The keys of a zone file that tvk layout writes: a line a rectangle, the keys left None as
// comments ("# x y w h None 0  # ..."). The two rectangles of one key overlap; two keys never do.
std::vector<LayoutKey> layoutKeys(const std::string &zoneText)
{
    std::vector<LayoutKey> keys;
    std::istringstream in(zoneText);
    for (std::string line; std::getline(in, line);) {
        const bool none = line.rfind("# ", 0) == 0;
        std::istringstream fields(none ? line.substr(2) : line);
        Rect r;
        std::string name, locked;
        if (!(fields >> r.x >> r.y >> r.w >> r.h >> name >> locked) || (none && name != "None"))
            continue;
        const std::string key = none ? "?" : locked == "locked" ? name + " locked" : name;
        const auto same = std::find_if(keys.begin(), keys.end(), [&](const LayoutKey &k) {
            return k.key == key
                && std::any_of(k.pitches.begin(), k.pitches.end(),
                               [&](const Rect &p) { return p.overlaps(r); });
        });
        if (same != keys.end())
            same->pitches.push_back(r);
        else
            keys.push_back({{r}, key});
    }
    return keys;
}

// The caps tvk detect writes: "x y w h KEY [locked] # cap N, ..." a zone, grouped by cap.
struct DetectedCap
{
    std::vector<Rect> zones;
    std::vector<std::string> keys; // each zone's
};

std::map<int, DetectedCap> detectedCaps(const std::string &zoneText)
{
    std::map<int, DetectedCap> caps;
    std::istringstream in(zoneText);
    for (std::string line; std::getline(in, line);) {
        const std::size_t comment = line.find(" # cap ");
        if (comment == std::string::npos) {
            ADD_FAILURE() << "not a detected zone: " << line;
            continue;
        }
        std::istringstream fields(line.substr(0, comment));
        Rect r;
        std::string key, word;
        fields >> r.x >> r.y >> r.w >> r.h >> key;
        if (fields >> word)
            key += " " + word;
        DetectedCap &cap = caps[std::stoi(line.substr(comment + 7))];
        cap.zones.push_back(r);
        cap.keys.push_back(key);
    }
    return caps;
}

struct Board
{
    const char *file;
    std::size_t bound; // keys that tvk layout binds
    std::size_t none; // keys it draws and leaves None
    std::size_t twoZones; // keys of two rectangles (ISO Enter)
};

void PrintTo(const Board &board, std::ostream *out)
{
    *out << board.file;
}

const Board Boards[] = {
    {"ansi-104.json", 99, 5, 0},
    {"iso-105.json", 100, 5, 1},
    {"60-percent.json", 58, 3, 0},
    {"game-10.json", 11, 0, 0},
};

class DetectLayout : public TvkProcess, public testing::WithParamInterface<Board>
{ };

TEST_P(DetectLayout, FindsEveryDrawnCapNamedFromTheMapAndPaintsItBack)
{
    const Board &board = GetParam();
    const Result built
        = run({"layout", std::string(TOVRIK_DATA_DIR) + "/layouts/" + board.file, "--picture",
               "board.bmp", "--map", "board.map", "--zones", "board.zones"});
    ASSERT_EQ(built.status, 0) << built.err;
    const std::vector<LayoutKey> keys = layoutKeys(readFile(file("board.zones")));
    const auto count = [&](const auto &pred) {
        return std::size_t(std::count_if(keys.begin(), keys.end(), pred));
    };
    EXPECT_EQ(count([](const LayoutKey &k) { return k.key != "?"; }), board.bound);
    EXPECT_EQ(count([](const LayoutKey &k) { return k.key == "?"; }), board.none);
    EXPECT_EQ(count([](const LayoutKey &k) { return k.pitches.size() == 2; }), board.twoZones);

    const Result detected = run({"detect", "board.bmp", "-m", "board.map"});
    ASSERT_EQ(detected.status, 0) << detected.err;
    EXPECT_EQ(detected.err, "");
    const std::map<int, DetectedCap> caps = detectedCaps(detected.out);
    EXPECT_EQ(caps.size(), keys.size());

    // Each key is one cap: its zones cover the drawn cap exactly, once each, and all name its
    // key.
    std::map<std::pair<int, int>, const DetectedCap *> byCorner; // by the first zone's corner
    for (const auto &[number, cap] : caps)
        byCorner[{cap.zones.front().x, cap.zones.front().y}] = &cap;
    for (const LayoutKey &key : keys) {
        const std::vector<Rect> drawn = key.drawn();
        SCOPED_TRACE(key.key + " drawn at " + rectText(drawn));
        // The top rectangle's corner is the cap's first zone's.
        const Rect &top = *std::min_element(drawn.begin(), drawn.end(), [](auto &a, auto &b) {
            return std::pair(a.y, a.x) < std::pair(b.y, b.x);
        });
        const auto found = byCorner.find({top.x, top.y});
        if (found == byCorner.end()) {
            ADD_FAILURE() << "no cap found";
            continue;
        }
        const DetectedCap &cap = *found->second;
        EXPECT_EQ(cap.zones.size(), drawn.size()) << rectText(cap.zones);
        std::vector<int> want = coverage(drawn);
        std::replace_if(
            want.begin(), want.end(), [](int n) { return n > 1; }, 1);
        EXPECT_TRUE(coverage(cap.zones) == want) << "detected " << rectText(cap.zones);
        EXPECT_EQ(cap.keys, std::vector<std::string>(cap.zones.size(), key.key));
    }

    // The caps named, painted over an empty map: the map's cells on every cap, None between
    // them.
    const Result painted = shell("tvk detect board.bmp -m board.map -o found.zones"
                                 " && grep -v ' ? ' found.zones > named.zones"
                                 " && tvk paint named.zones -o painted.map");
    ASSERT_EQ(painted.status, 0) << painted.err;
    const std::string map = readFile(file("board.map")), back = readFile(file("painted.map"));
    ASSERT_EQ(map.size(), std::size_t(keymap::MapCells));
    ASSERT_EQ(back.size(), map.size());
    std::vector<Rect> bound;
    for (const LayoutKey &key : keys)
        if (key.key != "?")
            for (const Rect &r : key.drawn())
                bound.push_back(r);
    const std::vector<int> onCaps = coverage(bound);
    int differing = 0, strayCells = 0;
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (onCaps[i])
            differing += back[i] != map[i];
        else
            strayCells += back[i] != 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(strayCells, 0);
}

INSTANTIATE_TEST_SUITE_P(StandardLayouts, DetectLayout, testing::ValuesIn(Boards),
                         [](const testing::TestParamInfo<Board> &info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
