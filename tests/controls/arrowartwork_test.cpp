#include "controls/arrowartwork.h"
#include "controls/kestgraphicbutton.h"
#include "tools/arrowgen/arrowart.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Dressing
{
    ArrowDirection direction;
    arrowart::Direction drawn;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const Dressing &c, std::ostream *os)
{
    *os << "direction " << int(c.direction);
}

class DressArrowButton : public testing::TestWithParam<Dressing>
{ };

// A dressed button holds the stored artwork of its direction without having been through
// the setters: its box stays as placed and its shape waits for the first paint.
TEST_P(DressArrowButton, HoldsTheStoredArtworkAndKeepsItsBox)
{
    QWidget window;
    TKestGraphicButton button(&window);
    button.setGeometry(0, 0, 33, 34);
    button.SetSysCommand(TKestGraphicButton::scClose);
    dressArrowButton(button, GetParam().direction);
    EXPECT_EQ(button.ButtonUp(), arrowart::arrowImage(GetParam().drawn, false));
    EXPECT_EQ(button.ButtonDown(), arrowart::arrowImage(GetParam().drawn, true));
    EXPECT_TRUE(button.ButtonMouseOver().Empty());
    EXPECT_EQ(button.ButtonMask(), arrowart::diamondMask());
    EXPECT_EQ(button.SysCommand(), TKestGraphicButton::scNone);
    EXPECT_EQ(button.size(), QSize(33, 34));
    EXPECT_TRUE(button.RegionPending());
    EXPECT_TRUE(button.mask().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Directions, DressArrowButton,
                         testing::Values(Dressing {ArrowDirection::Up, arrowart::Direction::Up},
                                         Dressing {ArrowDirection::Down, arrowart::Direction::Down},
                                         Dressing {ArrowDirection::Left, arrowart::Direction::Left},
                                         Dressing {ArrowDirection::Right,
                                                   arrowart::Direction::Right}));

} // namespace
