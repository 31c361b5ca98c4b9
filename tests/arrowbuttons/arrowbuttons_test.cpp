// The arrow buttons in the editor's main window, driven and read back through the window on
// the offscreen platform: where they take presses, what their clicks do to the selection
// rectangle, and what they show.
#include "app/tform1.h"
#include "controls/kestgraphicbutton.h"
#include "tests/support/kept.h"
#include "ui/application.h"
#include "ui/bitmapimage.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// A snapshot of the selection rectangle, compared as a whole before and after a click.
struct Selection
{
    std::int32_t left, top, width, height;
    friend bool operator==(const Selection &, const Selection &) = default;
};

// Lets a failed comparison print the four numbers instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Selection &s)
{
    return out << "(" << s.left << ", " << s.top << ", " << s.width << ", " << s.height << ")";
}

struct ArrowButton
{
    const char *name;
    // Works out where the rectangle should be after one click, given where it was before.
    std::function<Selection(Selection)> clicked;
};

// The lambdas change their own copy of the rectangle and hand it back through the comma operator.
// Step buttons move by a whole rectangle, so a top of 31 with a height of 14 becomes 17 going up;
// fine buttons move by one pixel, and size buttons change one side by one while left and top stay.
const ArrowButton ArrowButtons[] = {
    {"SBtnUp", [](Selection s) { return s.top -= s.height, s; }},
    {"SBtnDown", [](Selection s) { return s.top += s.height, s; }},
    {"SBtnLeft", [](Selection s) { return s.left -= s.width, s; }},
    {"SBtnRight", [](Selection s) { return s.left += s.width, s; }},
    {"FBtnUp", [](Selection s) { return s.top -= 1, s; }},
    {"FbtnDown", [](Selection s) { return s.top += 1, s; }},
    {"FBtnleft", [](Selection s) { return s.left -= 1, s; }},
    {"FBtnRight", [](Selection s) { return s.left += 1, s; }},
    {"SzBtnUp", [](Selection s) { return s.height -= 1, s; }},
    {"SzBtnDown", [](Selection s) { return s.height += 1, s; }},
    {"SzBtnLeft", [](Selection s) { return s.width -= 1, s; }},
    {"SzBtnRight", [](Selection s) { return s.width += 1, s; }},
};

bool inDiamond(int x, int y)
{
    // The distance is counted along the axes from the centre 15,15 of a 31x31 box. The tip 0,15
    // gives 15 and is inside; the corner point 1,1 gives 28 and is outside.
    return std::abs(x - 15) + std::abs(y - 15) <= 15;
}

// Notes which widget each press goes to.
class PressWatcher : public QObject
{
public:
    QObject *receiver = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The QWindow sees the press before any widget does and is left out by the type check.
        // Keeping the first widget matters because Qt offers an ignored press to the parent next,
        // which would otherwise overwrite the receiver.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !receiver)
            receiver = watched;
        // Returning false lets the press go on to its widget, so the button's handler still runs.
        return false;
    }
};

class ArrowButtonsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->show();
        // Clicks and screen grabs need a window that is really on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        qApp->installEventFilter(&watcher);
    }
    void TearDown() override { qApp->removeEventFilter(&watcher); }

    TKestGraphicButton *button(const char *name)
    {
        auto *b = form->findChild<TKestGraphicButton *>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    Selection selection() const
    {
        return {form->Shape->Left(), form->Shape->Top(), form->Shape->Width(),
                form->Shape->Height()};
    }
    QObject *clickAt(QPoint p)
    {
        // The watcher holds on to the first press it sees, so it must be emptied before the next
        // click. The result stays null when no widget gets the press.
        watcher.receiver = nullptr;
        // Sent to the window and not to a widget, so that Qt itself finds the target, masks
        // included.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, p);
        return watcher.receiver;
    }
    QImage surface()
    {
        // Pending repaints must be done first, or the image would show the state before the last
        // press or release.
        QApplication::processEvents();
        return form->windowHandle()->screen()->grabWindow(form->winId()).toImage();
    }

    std::unique_ptr<TForm1> form;
    PressWatcher watcher;
};

// The window's description gives every arrow button its artwork, as stored: the images of its
// direction, no mouse-over image, the one-bit diamond mask, no window command. Nothing resizes
// the buttons, and each has its shape from the mask before the window is first painted.
TEST(ArrowButtonArtwork, ComesFromTheFormAsStored)
{
    const auto stored = [](const std::string &name) {
        image::TBitmap bitmap;
        bitmap.LoadFromFile(std::string(TOVRIK_SOURCE_DIR "/resources/arrows/") + name);
        return bitmap;
    };
    const image::TBitmap mask = stored("diamond-mask.bmp");
    ASSERT_EQ(mask.BitsPerPixel(), 1);
    // Built but not shown, so the regions checked below must exist before the first paint.
    TForm1 form;
    for (const ArrowButton &arrow : ArrowButtons) {
        auto *b = form.findChild<TKestGraphicButton *>(arrow.name);
        ASSERT_NE(b, nullptr) << arrow.name;
        const std::string name = arrow.name;
        // The names differ in their capitals, as in FbtnDown and FBtnleft, so the direction is
        // taken from the ending and what matches no other ending is right.
        const std::string direction = name.ends_with("Up")    ? "up"
            : name.ends_with("own")                           ? "down"
            : name.ends_with("eft") || name.ends_with("Left") ? "left"
                                                              : "right";
        EXPECT_EQ(b->ButtonUp(), stored("arrow-" + direction + ".bmp")) << name;
        EXPECT_EQ(b->ButtonDown(), stored("arrow-" + direction + "-pressed.bmp")) << name;
        EXPECT_EQ(b->ButtonUpSource().toStdString(), ":/arrows/arrow-" + direction + ".bmp");
        EXPECT_TRUE(b->ButtonMouseOver().Empty()) << name;
        EXPECT_EQ(b->ButtonMask(), mask) << name;
        EXPECT_EQ(b->SysCommand(), TKestGraphicButton::scNone) << name;
        // FBtnleft has a box larger than its 31x31 artwork and must keep it, as fitting the button
        // to the image would change the stored layout.
        EXPECT_EQ(b->size(), name == "FBtnleft" ? QSize(33, 34) : QSize(31, 31)) << name;
        EXPECT_FALSE(b->RegionPending()) << name;
        EXPECT_EQ(b->mask(), RegionFromMask(mask)) << name;
    }
}

TEST_F(ArrowButtonsTest, ClickInTheDiamondMovesTheSelectionAsItsHandlerSays)
{
    for (const ArrowButton &arrow : ArrowButtons) {
        TKestGraphicButton *b = button(arrow.name);
        ASSERT_NE(b, nullptr);
        // Taken afresh for each button, because the clicks add up on the same rectangle.
        const Selection before = selection();
        EXPECT_EQ(clickAt(b->pos() + QPoint(15, 15)), b) << arrow.name;
        EXPECT_EQ(selection(), arrow.clicked(before)) << arrow.name;
    }
}

// A box corner belongs to whatever lies beneath: the window, a group box, or the neighbouring
// diamond of the cross, whose handler then runs instead.
TEST_F(ArrowButtonsTest, ClickOnABoxCornerReachesWhatLiesBeneath)
{
    for (const ArrowButton &arrow : ArrowButtons) {
        TKestGraphicButton *b = button(arrow.name);
        ASSERT_NE(b, nullptr);
        // Two pixels short of a corner is still far outside the diamond: 29,1 lies 14 + 14 = 28
        // from the centre, where 15 is the limit.
        QList<QPoint> corners {{1, 1}, {29, 1}, {1, 29}, {29, 29}};
        // The 33x34 box has a strip beyond the mask. The point 31,15 is 16 from the centre, just
        // past the right tip of the diamond.
        if (b->size() != QSize(31, 31))
            corners << QPoint(b->width() - 1, b->height() - 1) << QPoint(31, 15);
        for (QPoint corner : corners) {
            const Selection before = selection();
            QObject *receiver = clickAt(b->pos() + corner);
            EXPECT_NE(receiver, b)
                << arrow.name << " took a press at " << corner.x() << "," << corner.y();
            // A neighbouring arrow button may take the press and move the rectangle rightly. With
            // any other receiver, or none, the rectangle must stay where it was.
            if (!qobject_cast<TKestGraphicButton *>(receiver)) {
                EXPECT_EQ(selection(), before) << arrow.name;
            }
        }
    }
}

// Every diamond shows its up image pixel for pixel and no white corner of its box; a pressed
// button shows its down image until it is released.
TEST_F(ArrowButtonsTest, ScreenShowsTheDiamondsAndAPressedButtonSinks)
{
    const QImage shot = surface();
    testsupport::keep(".png", shot);
    const QRgb white = qRgb(255, 255, 255);
    for (const ArrowButton &arrow : ArrowButtons) {
        TKestGraphicButton *b = button(arrow.name);
        ASSERT_NE(b, nullptr);
        const QImage up = ui::toQImage(b->ButtonUp());
        ASSERT_EQ(up.size(), QSize(31, 31));
        int mismatched = 0;
        int whiteCorners = 0;
        for (int y = 0; y < b->height(); ++y) {
            for (int x = 0; x < b->width(); ++x) {
                const QPoint p = b->pos() + QPoint(x, y);
                // Sets the alpha byte, so that an image format without alpha compares equal to the
                // opaque colours.
                const QRgb seen = shot.pixel(p) | 0xFF000000;
                QWidget *top = form->childAt(p);
                if (x < 31 && y < 31 && inDiamond(x, y)) {
                    // Where another control lies over the diamond, that control shows.
                    if (top == b)
                        mismatched += seen != up.pixel(x, y);
                } else if (!top || top == b->parentWidget()
                           || qobject_cast<TKestGraphicButton *>(top)) {
                    // White counts only where the window or another arrow button is on top, since
                    // other controls may have white of their own.
                    whiteCorners += seen == white;
                }
            }
        }
        EXPECT_EQ(mismatched, 0) << arrow.name << ": pixels of the diamond not its up image";
        EXPECT_EQ(whiteCorners, 0) << arrow.name << ": white pixels around the diamond";
    }

    // The button with the oversized box also shows that its image is drawn unscaled at the top
    // left.
    TKestGraphicButton *pressed = button("FBtnleft");
    ASSERT_NE(pressed, nullptr);
    const QPoint middle = pressed->pos() + QPoint(15, 15);
    QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, middle);
    const QImage down = ui::toQImage(pressed->ButtonDown());
    QImage sunk = surface();
    int mismatched = 0;
    // Points where another control covers the diamond are left out, as they cannot show the down
    // image.
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
            if (inDiamond(x, y) && form->childAt(pressed->pos() + QPoint(x, y)) == pressed)
                mismatched
                    += (sunk.pixel(pressed->pos() + QPoint(x, y)) | 0xFF000000) != down.pixel(x, y);
    EXPECT_EQ(mismatched, 0) << "a pressed button shows its down image";
    QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, middle);
    // Ten pixels left of the middle is 5,15 in the button, still inside the diamond at a distance
    // of 10.
    EXPECT_EQ(surface().pixel(middle - QPoint(10, 0)) | 0xFF000000,
              ui::toQImage(pressed->ButtonUp()).pixel(5, 15))
        << "released, it shows its up image again";
}

} // namespace
