/*
 * Checks the last step from a layout to the keymap: the rectangles of a fitted layout and the key
 * codes bound to its keys become paint zones, their text form and a map of cells. The fitted
 * layout and the binding must come from the same board, because their entries are matched by
 * index.
 */
#include "layouttestsupport.h"

#include "layout/layoutzones.h"

#include "keymap/keytable.h"
#include "keymap/zones.h"

#include <gtest/gtest.h>

namespace {

struct Built
{
    layout::KeyboardLayout board;
    layout::FittedLayout fitted;
    layout::LayoutBinding binding;
};

// Keeps the board beside the results made from it, since the text form needs its rows and legends
// as well.
Built build(const std::string &json, std::optional<int> height = std::nullopt)
{
    Built b;
    b.board = layouttest::readText(json);
    b.fitted = layout::fitLayout(b.board, height, "test.json");
    b.binding = layout::bindLayout(b.board, {});
    return b;
}

TEST(LayoutZones, EachBoundKeyPaintsItsWholePitch)
{
    // Ten units wide: 32 pixels a unit.
    const Built b = build(R"([["Esc", "Win", {"d": true}, "Decal", {"w": 7}, "KBD_EXIT locked"]])");
    // Only the first and last keys have a code. The last one starts after three units, 3 * 32 =
    // 96, and is 7 * 32 = 224 wide. The other two appear in the text as comment lines only.
    const std::vector<keymap::PaintZone> expected = {
        {0, 0, 32, 32, keymap::keyCodeByName("KBD_esc").value(), false},
        {96, 0, 224, 32, keymap::keyCodeByName("KBD_EXIT").value(), true},
    };
    EXPECT_EQ(layout::layoutZones(b.fitted, b.binding), expected);
    EXPECT_EQ(layout::layoutZoneText(b.board, b.fitted, b.binding),
              "# x y w h key locked, one line a rectangle; tvk paint reads it back\n"
              "0 0 32 32 KBD_esc 0  # row 1: \"Esc\"\n"
              "# 32 0 32 32 None 0  # row 1: \"Win\", no entry in the key list\n"
              "# 64 0 32 32 None 0  # row 1: \"Decal\", a decal\n"
              "96 0 224 32 KBD_EXIT locked  # row 1: \"KBD_EXIT locked\"\n");
}

TEST(LayoutZones, TheMapGivesEveryKeyItsRectangleBackTheIsoEnterAsTwo)
{
    const auto board = layouttest::readBoard("iso-105.json");
    const auto fitted = layout::fitLayout(board, std::nullopt, "iso-105.json");
    const auto binding = layout::bindLayout(board, {});
    const keymap::KeyMapCells map = layout::layoutMap(fitted, binding);
    const std::vector<keymap::Zone> zones = keymap::coverZones(map, fitted.rows);

    // Keys with code 0 leave no zone in the map, so they are not counted.
    std::size_t expected = 0;
    for (std::size_t i = 0; i < board.keys.size(); ++i)
        expected += binding.keys[i].code != 0;
    ++expected; // the L-shaped Enter: its top row and the part below
    EXPECT_EQ(zones.size(), expected);

    const int enter = keymap::keyCodeByName("KBD_enter").value();
    std::vector<keymap::CellRect> enterZones;
    for (const keymap::Zone &zone : zones) {
        if (keymap::keyCellCode(zone.cell) == enter)
            enterZones.push_back(zone.rect);
    }
    // The fitted rectangles of this key overlap in its top row. Cells hold one code each, so the
    // zones read back split it without overlap: the full width for 14 rows, then the narrower part
    // from row 35 + 14 = 49.
    EXPECT_EQ(enterZones, (std::vector<keymap::CellRect> {{192, 35, 21, 14}, {196, 49, 17, 14}}));
}

} // namespace
