#include "keymap/mapcheck.h"

#include "keymap/keytable.h"
#include "keymap/zonelist.h"

#include <gtest/gtest.h>

namespace {

// Bound cells where a picture does not reach are told in one line: those below its rows, which
// the toolbar leaves out, and those right of its columns, where it shows no picture.
TEST(CellsOutside, CountsAndNamesTheKeysBeyondThePicture)
{
    keymap::KeyMapCells map {};
    keymap::paintZones(map,
                       {{0, 70, 10, 20, 49, false}, // KBD_esc, rows 70-89
                        {310, 0, 10, 5, 1, true}, // KBD_1, columns 310-319
                        {0, 0, 5, 5, 0, true}}); // None locked: binds nothing
    const struct
    {
        int columns, rows;
        int below, right;
        std::string text;
    } cases[] = {
        {320, 120, 0, 0, ""},
        {320, 80, 100, 0,
         "100 cells of KBD_esc lie below the picture's 80 rows, which the toolbar leaves out"},
        {300, 120, 0, 50,
         "50 cells of KBD_1 lie right of the picture's 300 columns, where the toolbar shows no "
         "picture"},
        {300, 1, 240, 10,
         "240 cells of KBD_1 and KBD_esc lie below the picture's 1 row, which the toolbar "
         "leaves out; 10 cells lie right of the picture's 300 columns, where the toolbar shows "
         "no picture"},
    };
    for (const auto &c : cases) {
        const keymap::CellsOutside outside = keymap::cellsOutside(map, c.columns, c.rows);
        EXPECT_EQ(outside.below, c.below) << c.text;
        EXPECT_EQ(outside.right, c.right) << c.text;
        EXPECT_EQ(keymap::cellsOutsideText(outside, c.columns, c.rows), c.text);
    }
}

TEST(CellsOutside, NamesThreeKeysAndCountsTheRest)
{
    keymap::KeyMapCells map {};
    for (int code = 1; code <= 5; ++code)
        keymap::paintZones(map, {{code * 10, 100, 2, 2, code, false}});
    EXPECT_EQ(keymap::cellsOutsideText(keymap::cellsOutside(map, 320, 100), 320, 100),
              "20 cells of KBD_1, KBD_2, KBD_3 and 2 more lie below the picture's 100 rows, "
              "which the toolbar leaves out");
}

} // namespace
