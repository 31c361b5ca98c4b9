// tvk paint against the editor itself: the same zones painted with Render in the window and
// with tvk paint from a zone file must give the same map file, byte for byte.
#include "form_fixture.h"

#include "tests/support/run_program.h"

#include "keymap/keymap.h"
#include "keymap/keytable.h"
#include "keymap/keyusage.h"

#include <cstdint>
#include <fstream>
#include <random>

namespace {

struct Zone
{
    std::int32_t x, y, w, h;
    int code;
    bool locked;
};

std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The zones as a text zone file, in both ways of naming a key and of giving the lock flag.
std::string zoneText(const std::vector<Zone> &zones)
{
    std::string text = "# painted in the editor and by tvk paint\n";
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const Zone &z = zones[i];
        text += std::to_string(z.x) + " " + std::to_string(z.y) + " " + std::to_string(z.w) + " "
            + std::to_string(z.h) + " ";
        if (i % 2 == 0)
            text += keymap::keyName(z.code) + (z.locked ? " locked" : "") + "\n";
        else
            text += std::to_string(z.code) + (z.locked ? " 1 " : " 0 ")
                + keymap::keyEntryText(z.code) + "\n";
    }
    return text;
}

std::string zoneJson(const std::vector<Zone> &zones)
{
    std::string json = "[";
    for (const Zone &z : zones) {
        json += std::string(json.size() > 1 ? ",\n" : "\n") + "{\"x\": " + std::to_string(z.x)
            + ", \"y\": " + std::to_string(z.y) + ", \"w\": " + std::to_string(z.w)
            + ", \"h\": " + std::to_string(z.h) + ", \"code\": " + std::to_string(z.code)
            + ", \"locked\": " + (z.locked ? "true" : "false") + "}";
    }
    return json + "\n]\n";
}

} // namespace

class PaintAgainstRender : public FormTest
{
protected:
    // Paints the zones with the editor's handlers over the map in `base` (none: the fresh
    // map) and saves the map through Save Map.
    void renderInEditor(const std::vector<Zone> &zones, const char *base, const char *saved)
    {
        if (base) {
            app.dialogs.answer(qpath(base));
            form->Button4->click();
        }
        const int imageLeft = form->Image1->x(), imageTop = form->Image1->y();
        for (const Zone &z : zones) {
            selectKey(z.code);
            form->CB->setChecked(z.locked);
            // Render reads the rectangle in window coordinates; the zone's are the toolbar
            // area's, which starts at the image's corner.
            form->Shape->SetBounds(z.x + imageLeft, z.y + imageTop, z.w, z.h);
            // Clicked as the button's signal, which runs Render through the same binding as
            // a mouse click does, whatever the rectangle covers.
            form->Button3->click();
        }
        app.dialogs.answer(qpath(saved));
        form->Button2->click();
        ASSERT_TRUE(app.boxes.boxes.empty());
    }

    int tvk(const std::vector<std::string> &args) const
    {
        const auto result = testsupport::runProgram(testsupport::builtProgram("tvk"), args, dir);
        EXPECT_EQ(result.err, "");
        return result.status;
    }

    void expectSameMaps(const std::vector<Zone> &zones, const char *base)
    {
        renderInEditor(zones, base, "editor.map");
        std::ofstream(path("keys.zones"), std::ios::binary) << zoneText(zones);
        std::ofstream(path("keys.json"), std::ios::binary) << zoneJson(zones);
        std::vector<std::string> baseOption;
        if (base)
            baseOption = {"-m", path(base)};
        for (const char *form : {"keys.zones", "keys.json"}) {
            std::vector<std::string> args = {"paint", path(form)};
            args.insert(args.end(), baseOption.begin(), baseOption.end());
            args.insert(args.end(),
                        {"-o", path(form == std::string("keys.zones") ? "text.map" : "json.map")});
            ASSERT_EQ(tvk(args), 0) << form;
        }
        const std::string editor = bytesOf(path("editor.map"));
        ASSERT_EQ(editor.size(), std::size_t(keymap::MapCells));
        EXPECT_TRUE(bytesOf(path("text.map")) == editor) << "the text zone file paints otherwise";
        EXPECT_TRUE(bytesOf(path("json.map")) == editor) << "the JSON zone file paints otherwise";
    }
};

TEST_F(PaintAgainstRender, RenderEdgeCasesGiveTheSameMap)
{
    const std::vector<Zone> zones = {
        {-2147483000, -2147483000, 2147483647, 2147483647, 53, false}, // huge, from far away
        {140, 22, 14, 14, 7, false}, // the stored layout's rectangle
        {-9, 0, 14, 14, 8, true}, // columns 0 to 4
        {306, 10, 14, 14, 9, false}, // ends exactly at the right edge
        {310, 30, 14, 14, 10, true}, // clipped at the right edge
        {50, 106, 20, 14, 11, false}, // ends exactly at the bottom
        {60, 110, 20, 30, 12, false}, // clipped at the bottom
        {320, 0, 14, 14, 13, false}, // right of the area: nothing
        {0, 120, 14, 14, 14, false}, // below the area: nothing
        {-20, -20, 14, 14, 15, false}, // above and left: nothing
        {30, 30, 0, 14, 16, false}, // no width: nothing
        {30, 30, 14, -3, 17, false}, // negative height: nothing
        {100, 50, 40, 40, 0, true}, // None with Lock Key: 0x80
        {110, 60, 5, 5, 0, false}, // None erases
        {200, 0, 30, 30, 100, false}, // the placeholder paints like any key
        {250, 80, 30, 30, 112, true}, // 0xF0
        {2147483000, 5, 2147483647, 10, 54, false}, // far to the right
        {290, 100, 2147483000, 2147483000, 101, true}, // to the corner and far beyond
    };
    expectSameMaps(zones, nullptr);
    // The editor did paint: the first zone covers the area, the later ones show on it.
    EXPECT_EQ(KeyMap[keymap::cellIndex(0, 119)], 53);
    EXPECT_EQ(KeyMap[keymap::cellIndex(140, 22)], 7);
    EXPECT_EQ(KeyMap[keymap::cellIndex(4, 13)], 0x88);
    EXPECT_EQ(KeyMap[keymap::cellIndex(5, 13)], 53);
    EXPECT_EQ(KeyMap[keymap::cellIndex(100, 50)], 0x80);
    EXPECT_EQ(KeyMap[keymap::cellIndex(112, 62)], 0);
    EXPECT_EQ(KeyMap[keymap::cellIndex(319, 119)], 0xE5);
}

TEST_F(PaintAgainstRender, RandomZonesOverALoadedMapGiveTheSameMap)
{
    // A base map of every cell value, codes without an entry included, loaded by Load Map.
    {
        std::ofstream base(path("base.map"), std::ios::binary);
        for (int i = 0; i < keymap::MapCells; ++i)
            base.put(char((i * 7) & 0xFF));
    }
    std::mt19937 random(1234);
    std::vector<Zone> zones;
    for (int i = 0; i < 150; ++i) {
        const auto around
            = [&](int span) { return std::int32_t(int(random() % unsigned(span)) - 30); };
        zones.push_back({around(380), around(180), around(120), around(90),
                         int(random() % unsigned(keymap::KeyCount)), random() % 2 == 0});
    }
    expectSameMaps(zones, "base.map");
}
