// The graphic button driven through its window on the offscreen platform, so that Qt's own
// mouse grab, hit-testing and masks are in play. What the button shows is read back from the
// window's surface.
#include "controls/kestgraphicbutton.h"
#include "platform/errors.h"
#include "tests/support/scratch.h"
#include "ui/bitmapimage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

constexpr QRgb UpColour = 0xFF808080;
constexpr QRgb DownColour = 0xFFFF0000;
constexpr QRgb BackdropColour = 0xFF00FF00;

// The window the button sits on: it records what reaches it.
class Backdrop : public QWidget
{
public:
    explicit Backdrop(Log &log)
        : m_log(log)
    {
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(BackdropColour));
        setPalette(palette);
        resize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override { m_log.push_back("backdrop press"); }
    void closeEvent(QCloseEvent *event) override
    {
        m_log.push_back("parent close");
        event->ignore();
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
            m_log.push_back("parent minimize");
        QWidget::changeEvent(event);
    }

private:
    Log &m_log;
};

image::TBitmap solid(int width, int height, std::uint32_t bgr)
{
    return image::TBitmap(width, height, 8, {bgr});
}

// The arrow buttons' diamond: 31 x 31, entry 0 white outside, entry 1 black inside.
image::TBitmap diamondMask()
{
    image::TBitmap mask(31, 31, 1, {0xFFFFFF, 0x000000});
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x)
            if (std::abs(x - 15) + std::abs(y - 15) <= 15)
                mask.SetPixel(x, y, 1);
    return mask;
}

class ButtonTest : public testing::Test
{
protected:
    static constexpr QPoint Origin {40, 40};
    static constexpr QPoint Middle {15, 15};
    static constexpr QPoint CutCorner {2, 2};
    static constexpr QPoint Away {-30, -30};

    void SetUp() override
    {
        button = new TKestGraphicButton(&window);
        button->setObjectName("Button");
        button->move(Origin);
        const image::TBitmap up = solid(31, 31, 0x808080);
        const image::TBitmap down = solid(31, 31, 0x0000FF);
        const image::TBitmap mask = diamondMask();
        button->SetButtonUp(&up);
        button->SetButtonDown(&down);
        button->SetButtonMask(&mask);
        record();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Leaves no button held for the next test, and no press that could pair with its first.
    void TearDown() override
    {
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::mouseRelease(handle(), b, {}, Origin + Away);
    }

    void record()
    {
        QObject::connect(button, &TKestGraphicButton::OnClick,
                         [this](QObject *) { log.push_back("click"); });
        QObject::connect(button, &TKestGraphicButton::OnDblClick,
                         [this](QObject *) { log.push_back("dblclick"); });
        QObject::connect(button, &TKestGraphicButton::OnMouseDown,
                         [this](QObject *, Qt::MouseButton b, ui::ShiftState, int, int) {
                             log.push_back(b == Qt::LeftButton ? "down" : "down other");
                         });
        QObject::connect(button, &TKestGraphicButton::OnMouseUp,
                         [this](QObject *, Qt::MouseButton b, ui::ShiftState, int, int) {
                             log.push_back(b == Qt::LeftButton ? "up" : "up other");
                         });
        QObject::connect(button, &TKestGraphicButton::OnMouseEnter,
                         [this](QObject *) { log.push_back("enter"); });
        QObject::connect(button, &TKestGraphicButton::OnMouseLeave,
                         [this](QObject *) { log.push_back("leave"); });
    }

    QWindow *handle() { return window.windowHandle(); }
    void move(QPoint p) { QTest::mouseMove(handle(), Origin + p); }
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(handle(), b, {}, Origin + p);
    }
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(handle(), b, {}, Origin + p);
    }
    // The colour on the window's surface at a point of the button.
    QRgb shown(QPoint p = Middle)
    {
        const QPoint at = Origin + p;
        return handle()
            ->screen()
            ->grabWindow(window.winId(), at.x(), at.y(), 1, 1)
            .toImage()
            .pixel(0, 0);
    }

    Log log;
    Backdrop window {log};
    TKestGraphicButton *button = nullptr;
};

TEST_F(ButtonTest, PressLeaveReenterRelease)
{
    move(Middle);
    EXPECT_EQ(shown(), UpColour);
    press(Middle);
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(shown(), DownColour);
    move(Away);
    EXPECT_FALSE(button->MouseInside());
    EXPECT_EQ(shown(), UpColour) << "leaving shows the up image while still pressed";
    move(Middle + QPoint(1, 0));
    EXPECT_EQ(shown(), DownColour) << "coming back while pressed shows the down image";
    release(Middle + QPoint(1, 0));
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(shown(), UpColour) << "no mouse-over image: the up image again";
    EXPECT_EQ(log, (Log {"enter", "down", "leave", "enter", "click", "up"}));
}

TEST_F(ButtonTest, ReleaseOutsideDoesNotClick)
{
    move(Middle);
    press(Middle);
    move(Away);
    release(Away);
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(shown(), UpColour);
    EXPECT_EQ(log, (Log {"enter", "down", "leave", "up"}));
}

TEST_F(ButtonTest, ReleaseInsideRectangleButOutsideShapeClicks)
{
    move(Middle);
    press(Middle);
    move(CutCorner);
    EXPECT_FALSE(button->MouseInside());
    release(CutCorner);
    EXPECT_EQ(log, (Log {"enter", "down", "leave", "click", "up"}));
}

TEST_F(ButtonTest, RightPressReleasedAwayLeavesButtonPressed)
{
    move(Middle);
    press(Middle, Qt::RightButton);
    EXPECT_EQ(shown(), DownColour);
    move(Away);
    release(Away, Qt::RightButton);
    EXPECT_TRUE(button->Pressed()) << "the release was not the button's";
    move(Middle);
    EXPECT_EQ(shown(), DownColour) << "still pressed when the pointer comes back";
    EXPECT_EQ(log, (Log {"enter", "down other", "leave", "enter"}));
}

TEST_F(ButtonTest, RightAndMiddleClicksNeverClick)
{
    move(Middle);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        log.clear();
        press(Middle, b);
        release(Middle, b);
        EXPECT_EQ(log, (Log {"down other", "up other"})) << int(b);
    }
}

TEST_F(ButtonTest, DoubleClickGivesOneClickAndOneDoubleClick)
{
    move(Middle);
    log.clear();
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, Origin + Middle);
    EXPECT_EQ(log, (Log {"down", "click", "up", "dblclick", "down", "up"}));
}

TEST_F(ButtonTest, CutCornerIsNeitherDrawnNorPressable)
{
    EXPECT_EQ(shown(CutCorner), BackdropColour);
    move(CutCorner);
    press(CutCorner);
    release(CutCorner);
    EXPECT_EQ(log, (Log {"backdrop press"}));
}

// With a mouse-over image: hovering shows it, a press shows the down image, leaving shows the
// up image, coming back pressed the down image, and a release over the button the mouse-over
// image again. Without a down image a press draws nothing and a pressed return shows the
// mouse-over image.
TEST_F(ButtonTest, MouseOverImageFollowsThePointer)
{
    constexpr QRgb OverColour = 0xFF0000FF;
    const image::TBitmap over = solid(31, 31, 0xFF0000);
    button->SetButtonMouseOver(&over);
    QApplication::processEvents();
    move(Middle);
    EXPECT_EQ(shown(), OverColour) << "entering";
    press(Middle);
    EXPECT_EQ(shown(), DownColour) << "pressed";
    move(Away);
    EXPECT_EQ(shown(), UpColour) << "left while pressed";
    move(Middle);
    EXPECT_EQ(shown(), DownColour) << "back while pressed";
    release(Middle);
    EXPECT_EQ(shown(), OverColour) << "released over the button";
    move(Away);
    EXPECT_EQ(shown(), UpColour) << "left";

    button->SetButtonDown(nullptr);
    move(Middle);
    press(Middle);
    EXPECT_EQ(shown(), OverColour) << "no down image: the press draws nothing";
    move(Away);
    move(Middle);
    EXPECT_EQ(shown(), OverColour) << "no down image: back while pressed shows the mouse-over";
    release(Middle);
}

TEST_F(ButtonTest, RepaintWhilePressedShowsTheUpImage)
{
    move(Middle);
    press(Middle);
    button->repaint();
    EXPECT_EQ(shown(), UpColour);
    EXPECT_TRUE(button->Pressed());
}

struct CommandCase
{
    TKestGraphicButton::TSysCommand command;
    const char *reaction;
};

class WindowCommandTest : public ButtonTest, public testing::WithParamInterface<CommandCase>
{ };

TEST_P(WindowCommandTest, ReachesTheParentBeforeOnClick)
{
    button->SetSysCommand(GetParam().command);
    move(Middle);
    log.clear();
    press(Middle);
    release(Middle);
    EXPECT_EQ(log, (Log {"down", GetParam().reaction, "click", "up"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, WindowCommandTest,
                         testing::Values(CommandCase {TKestGraphicButton::scClose, "parent close"},
                                         CommandCase {TKestGraphicButton::scMinimize,
                                                      "parent minimize"}));

TEST_F(ButtonTest, MoveCommandEndsThePressAtOnce)
{
    button->SetSysCommand(TKestGraphicButton::scMove);
    move(Middle);
    log.clear();
    bool pressedWhenRaised = true;
    QObject::connect(button, &TKestGraphicButton::OnMouseDown,
                     [&](QObject *, Qt::MouseButton, ui::ShiftState, int, int) {
                         pressedWhenRaised = button->Pressed();
                     });
    press(Middle);
    EXPECT_FALSE(pressedWhenRaised);
    EXPECT_EQ(shown(), UpColour);
    release(Middle);
    EXPECT_EQ(log, (Log {"down"})) << "the window move takes the rest of the press";
    press(Middle, Qt::RightButton);
    EXPECT_EQ(log, (Log {"down", "down other"})) << "any button starts a move";
}

TEST_F(ButtonTest, PressAfterAMoveWhoseReleaseNeverCameIsTheButtons)
{
    button->SetSysCommand(TKestGraphicButton::scMove);
    move(Middle);
    press(Middle);
    button->SetSysCommand(TKestGraphicButton::scNone);
    log.clear();
    // The window system kept the release; the next press comes with no button held before it.
    QTest::mousePress(handle(), Qt::LeftButton, {}, Origin + Middle, 1000);
    release(Middle);
    EXPECT_EQ(log, (Log {"down", "click", "up"}));
}

// The quick second press of a double click, after a window move whose release the window
// system kept, is the button's too: it raises OnDblClick and is pressed again.
TEST_F(ButtonTest, DoubleClickAfterAMoveWhoseReleaseNeverCameIsTheButtons)
{
    button->SetSysCommand(TKestGraphicButton::scMove);
    move(Middle);
    press(Middle);
    button->SetSysCommand(TKestGraphicButton::scNone);
    log.clear();
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(Middle),
                       QPointF(button->mapToGlobal(Middle)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(button, &second);
    EXPECT_TRUE(button->Pressed());
    release(Middle);
    EXPECT_EQ(log, (Log {"dblclick", "down", "up"}));
}

// Where the window system offers no move of its own (here, as with no window manager, it
// offers none), the button moves the window: the pointer keeps its place on the window until the
// release, and nothing else comes of the press.
TEST_F(ButtonTest, MoveCommandMovesTheWindowItselfWhenTheSystemCannot)
{
    button->SetSysCommand(TKestGraphicButton::scMove);
    move(Middle);
    log.clear();
    const QPoint start = window.pos();
    const QPoint grip = button->mapToGlobal(Middle);
    QTest::mousePress(handle(), Qt::LeftButton, {}, Origin + Middle);
    QMouseEvent drag(QEvent::MouseMove, QPointF(Middle + QPoint(25, 12)),
                     QPointF(grip + QPoint(25, 12)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(button, &drag);
    EXPECT_EQ(window.pos(), start + QPoint(25, 12));
    QMouseEvent further(QEvent::MouseMove, QPointF(Middle), QPointF(grip + QPoint(-7, 30)),
                        Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(button, &further);
    EXPECT_EQ(window.pos(), start + QPoint(-7, 30));
    QMouseEvent letGo(QEvent::MouseButtonRelease, QPointF(Middle), QPointF(grip + QPoint(-7, 30)),
                      Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(button, &letGo);
    QMouseEvent after(QEvent::MouseMove, QPointF(Middle), QPointF(grip + QPoint(40, 40)),
                      Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(button, &after);
    EXPECT_EQ(window.pos(), start + QPoint(-7, 30)) << "the release ends the move";
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(log, (Log {"down"}));
}

// Qt routes every press to the widget that took the first one until all buttons are up. With
// the right button held on the button, a left press elsewhere is not the button's: released
// over the button it clicks nothing.
TEST_F(ButtonTest, LeftPressElsewhereWhileRightIsHeldNeverClicks)
{
    move(Middle);
    press(Middle, Qt::RightButton);
    QTest::mousePress(handle(), Qt::LeftButton, {}, Origin + Away);
    move(Middle);
    release(Middle);
    release(Middle, Qt::RightButton);
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(log, (Log {"enter", "down other", "leave", "enter", "up other"}));
}

// The box outside the images shows the parent's colour, not what lies beneath the button.
TEST(ButtonBackground, IsTheParentsColourWhereNoImageCovers)
{
    Log log;
    Backdrop window(log);
    auto *beneath = new QWidget(&window);
    beneath->setGeometry(10, 10, 40, 40);
    beneath->setAutoFillBackground(true);
    QPalette red;
    red.setColor(QPalette::Window, Qt::red);
    beneath->setPalette(red);
    auto *button = new TKestGraphicButton(&window);
    button->setGeometry(10, 10, 31, 31);
    button->ButtonUp() = solid(10, 10, 0x808080);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage surface = window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(surface.pixel(10 + 5, 10 + 5), UpColour);
    EXPECT_EQ(surface.pixel(10 + 20, 10 + 20), BackdropColour);
    EXPECT_EQ(surface.pixel(10 + 35, 10 + 35), qRgb(255, 0, 0)) << "beside the button";
}

// The mouse events name the button and pass the buttons held, the modifiers and, for the second
// press of a double click, the double-click mark, as the other drawn controls do.
TEST_F(ButtonTest, MouseEventsPassTheSenderAndTheShiftState)
{
    struct Seen
    {
        std::string event;
        QObject *sender;
        ui::ShiftState shift;
        QPoint pos;
    };
    std::vector<Seen> seen;
    QObject::connect(button, &TKestGraphicButton::OnMouseDown,
                     [&](QObject *s, Qt::MouseButton, ui::ShiftState shift, int x, int y) {
                         seen.push_back({"down", s, shift, {x, y}});
                     });
    QObject::connect(button, &TKestGraphicButton::OnMouseMove,
                     [&](QObject *s, ui::ShiftState shift, int x, int y) {
                         seen.push_back({"move", s, shift, {x, y}});
                     });
    QObject::connect(button, &TKestGraphicButton::OnMouseUp,
                     [&](QObject *s, Qt::MouseButton, ui::ShiftState shift, int x, int y) {
                         seen.push_back({"up", s, shift, {x, y}});
                     });
    QObject *clickSender = nullptr;
    QObject::connect(button, &TKestGraphicButton::OnClick, [&](QObject *s) { clickSender = s; });
    move(Middle);
    QTest::mousePress(handle(), Qt::LeftButton, Qt::ShiftModifier, Origin + Middle);
    QTest::mouseMove(handle(), Origin + Middle + QPoint(1, 2));
    QTest::mouseRelease(handle(), Qt::LeftButton, Qt::ShiftModifier, Origin + Middle);
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, Origin + Middle);
    EXPECT_EQ(clickSender, button);
    std::vector<std::string> events;
    for (const Seen &s : seen) {
        events.push_back(s.event);
        EXPECT_EQ(s.sender, button) << s.event;
    }
    // The pointer comes back to the middle before the release.
    ASSERT_EQ(events,
              (std::vector<std::string> {"move", "down", "move", "move", "up", "down", "up", "down",
                                         "up"}));
    EXPECT_EQ(seen[1].shift.modifiers, Qt::ShiftModifier);
    EXPECT_EQ(seen[1].shift.buttons, Qt::LeftButton);
    EXPECT_FALSE(seen[1].shift.doubleClick);
    EXPECT_EQ(seen[1].pos, Middle);
    EXPECT_EQ(seen[2].shift.buttons, Qt::LeftButton);
    EXPECT_EQ(seen[2].pos, Middle + QPoint(1, 2));
    EXPECT_EQ(seen[4].shift.modifiers, Qt::ShiftModifier);
    EXPECT_EQ(seen[4].shift.buttons, Qt::NoButton);
    // The double click: press, release, then the second press, marked.
    EXPECT_FALSE(seen[5].shift.doubleClick);
    EXPECT_TRUE(seen[7].shift.doubleClick);
    EXPECT_EQ(seen[7].shift.buttons, Qt::LeftButton);
}

TEST_F(ButtonTest, PopupMenuOpensWhereTheRightButtonIsReleased)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    button->setProperty("PopupMenu", QVariant::fromValue(&menu));
    ASSERT_EQ(button->PopupMenu(), &menu);
    move(Middle);
    press(Middle, Qt::RightButton);
    EXPECT_FALSE(menu.isVisible()) << "not at the press";
    release(Middle, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    // The open menu takes the pointer.
    EXPECT_EQ(log, (Log {"enter", "down other", "up other", "leave"}));
    menu.close();
}

// A handler of a click or of a press or release may destroy the button that raised it; the
// button then touches nothing of itself afterwards (the sanitizer build checks every access).
// (The button guards its enter, leave and move events too, but those are raised while Qt
// delivers a mouse move, and Qt itself reads the widget after a move's handler returns: a
// handler there must use deleteLater().)
struct Deletion
{
    const char *event;
    std::function<void(TKestGraphicButton *, std::function<void()>)> bind;
};

class DeletedInItsOwnHandler : public ButtonTest, public testing::WithParamInterface<int>
{ };

const std::vector<Deletion> &deletions()
{
    static const std::vector<Deletion> cases = {
        {"OnClick",
         [](TKestGraphicButton *b, std::function<void()> f) {
             QObject::connect(b, &TKestGraphicButton::OnClick, [f](QObject *) { f(); });
         }},
        {"OnDblClick",
         [](TKestGraphicButton *b, std::function<void()> f) {
             QObject::connect(b, &TKestGraphicButton::OnDblClick, [f](QObject *) { f(); });
         }},
        {"OnMouseDown",
         [](TKestGraphicButton *b, std::function<void()> f) {
             QObject::connect(b, &TKestGraphicButton::OnMouseDown,
                              [f](QObject *, Qt::MouseButton, ui::ShiftState, int, int) { f(); });
         }},
        {"OnMouseUp",
         [](TKestGraphicButton *b, std::function<void()> f) {
             QObject::connect(b, &TKestGraphicButton::OnMouseUp,
                              [f](QObject *, Qt::MouseButton, ui::ShiftState, int, int) { f(); });
         }},
    };
    return cases;
}

TEST_P(DeletedInItsOwnHandler, IsNeverTouchedAfterwards)
{
    const Deletion &deletion = deletions()[std::size_t(GetParam())];
    QPointer<TKestGraphicButton> watched(button);
    deletion.bind(button, [this] {
        delete button;
        button = nullptr;
    });
    // A double click raises all four.
    move(Middle);
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, Origin + Middle);
    EXPECT_TRUE(watched.isNull()) << deletion.event << " was never raised";
    // The window goes on taking input where the button was.
    move(Middle);
    press(Middle);
    release(Middle);
}

INSTANTIATE_TEST_SUITE_P(Events, DeletedInItsOwnHandler, testing::Range(0, int(deletions().size())),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(deletions()[std::size_t(info.param)].event);
                         });

TEST_F(ButtonTest, MaskSetterRefusesWhatIsNotOneBit)
{
    const QRegion diamond = button->mask();
    ASSERT_FALSE(diamond.isEmpty());
    const image::TBitmap colour(10, 10, 24);
    const image::TBitmap empty;
    for (const image::TBitmap *refused : {&colour, &empty}) {
        button->SetButtonMask(refused);
        EXPECT_TRUE(button->ButtonMask().Empty());
        EXPECT_EQ(button->size(), QSize(31, 31));
        EXPECT_EQ(button->mask(), diamond);
    }
    button->SetButtonMask(nullptr);
    EXPECT_TRUE(button->ButtonMask().Empty());
    EXPECT_EQ(button->size(), QSize(31, 31));
    EXPECT_TRUE(button->mask().isEmpty()) << "null takes the shape away";
}

TEST_F(ButtonTest, OneBitMaskSizesTheButton)
{
    image::TBitmap small(9, 5, 1, {0xFFFFFF, 0x000000});
    small.SetPixel(8, 4, 1);
    button->SetButtonMask(&small);
    EXPECT_EQ(button->size(), QSize(9, 5));
    EXPECT_EQ(button->mask(), QRegion(8, 4, 1, 1));
}

TEST_F(ButtonTest, MaskWithNothingLeftTakesNoInput)
{
    const image::TBitmap allCut(31, 31, 1, {0xFFFFFF, 0x000000});
    button->SetButtonMask(&allCut);
    QApplication::processEvents();
    EXPECT_EQ(shown(), BackdropColour);
    move(Middle);
    press(Middle);
    EXPECT_EQ(log, (Log {"backdrop press"}));
}

TEST_F(ButtonTest, ImageSetterSizesTheButtonUnlessNull)
{
    button->SetButtonUp(nullptr);
    EXPECT_TRUE(button->ButtonUp().Empty());
    EXPECT_EQ(button->size(), QSize(31, 31));
    const image::TBitmap empty;
    button->SetButtonUp(&empty);
    EXPECT_EQ(button->size(), QSize(0, 0));
}

TEST(ButtonWithoutParent, MaskSetterRaisesAfterCopyingAndResizing)
{
    TKestGraphicButton button;
    button.setObjectName("Lonely");
    const image::TBitmap mask = diamondMask();
    try {
        button.SetButtonMask(&mask);
        FAIL() << "no error raised";
    } catch (const platform::NoParentWindow &error) {
        EXPECT_STREQ(error.what(), "Control 'Lonely' has no parent window");
    }
    EXPECT_EQ(button.ButtonMask(), mask);
    EXPECT_EQ(button.size(), QSize(31, 31));
    EXPECT_TRUE(button.mask().isEmpty());
    // A refused mask touches no shape, so it needs no window; null takes the shape away, so
    // it does.
    const image::TBitmap colour(10, 10, 24);
    EXPECT_NO_THROW(button.SetButtonMask(&colour));
    EXPECT_THROW(button.SetButtonMask(nullptr), platform::NoParentWindow);
    EXPECT_TRUE(button.ButtonMask().Empty());
    EXPECT_EQ(button.size(), QSize(31, 31));
}

// A button dressed the way a stored form dresses it: bitmaps written straight into the owned
// ones, the box left as placed, the shape built at the first paint.
TEST(DressedButton, TakesItsShapeAtTheFirstPaintAndKeepsItsBox)
{
    Log log;
    Backdrop window(log);
    auto *button = new TKestGraphicButton(&window);
    button->setGeometry(10, 10, 33, 34);
    button->ButtonUp() = solid(31, 31, 0x808080);
    button->ButtonMask() = diamondMask();
    EXPECT_TRUE(button->RegionPending());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(button->RegionPending());
    EXPECT_EQ(button->size(), QSize(33, 34));
    EXPECT_EQ(button->mask(), RegionFromMask(diamondMask()));
    const QImage surface = window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(surface.pixel(10 + 15, 10 + 15), UpColour);
    EXPECT_EQ(surface.pixel(10 + 1, 10 + 1), BackdropColour);
    EXPECT_EQ(surface.pixel(10 + 32, 10 + 33), BackdropColour);
}

// A stored bitmap named by a form's description goes straight into the owned bitmap, as it is
// stored (a one-bit mask stays one-bit): the box stays as placed, and the mask shapes the button
// as it is read, before any paint. A file that cannot be read leaves the bitmap empty, with a
// warning.
TEST(StoredArtwork, LoadsStraightIntoTheOwnedBitmaps)
{
    QWidget window;
    TKestGraphicButton button(&window);
    button.setObjectName("Stored");
    button.setGeometry(0, 0, 33, 34);
    button.setProperty("ButtonUp", QStringLiteral(":/arrows/arrow-up.bmp"));
    button.setProperty("ButtonMask", QStringLiteral(":/arrows/diamond-mask.bmp"));
    EXPECT_EQ(button.ButtonUp().Width(), 31);
    EXPECT_EQ(button.ButtonUp().BitsPerPixel(), 8);
    EXPECT_EQ(button.ButtonMask(), diamondMask());
    EXPECT_EQ(button.property("ButtonMask").toString(), ":/arrows/diamond-mask.bmp");
    EXPECT_EQ(button.size(), QSize(33, 34));
    EXPECT_FALSE(button.RegionPending());
    EXPECT_EQ(button.mask(), RegionFromMask(diamondMask()));

    bool warned = false;
    static bool *seen = nullptr;
    seen = &warned;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg && message.contains(":/arrows/missing.bmp"))
                *seen = true;
        });
    button.LoadButtonDown(QStringLiteral(":/arrows/missing.bmp"));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(button.ButtonDown().Empty());

    // A bitmap from a setter comes from no file: the property reads empty, and so does an
    // image emptied through it.
    const image::TBitmap grey = solid(5, 5, 0x808080);
    button.SetButtonUp(&grey);
    EXPECT_TRUE(button.ButtonUpSource().isEmpty());
    button.LoadButtonMask(QString());
    EXPECT_TRUE(button.ButtonMask().Empty());
    EXPECT_TRUE(button.mask().isEmpty()) << "no mask, no shape";
}

// The artwork stored as resources is shared by every button that names it; a file on disk is
// read at every load, so a button loaded after the file changed shows the new picture.
TEST(StoredArtwork, AFileIsReadAgainAtEveryLoad)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("tovrik-artwork");
    const QString path = QString::fromStdString((folder / "face.bmp").string());
    QWidget window;
    TKestGraphicButton first(&window), second(&window), shared(&window);
    solid(4, 4, 0x808080).SaveToFile(path.toStdString());
    first.LoadButtonUp(path);
    solid(6, 3, 0x0000FF).SaveToFile(path.toStdString());
    second.LoadButtonUp(path);
    EXPECT_EQ(first.ButtonUp(), solid(4, 4, 0x808080));
    EXPECT_EQ(second.ButtonUp(), solid(6, 3, 0x0000FF));
    std::filesystem::remove_all(folder);

    first.LoadButtonUp(QStringLiteral(":/arrows/arrow-up.bmp"));
    shared.LoadButtonUp(QStringLiteral(":/arrows/arrow-up.bmp"));
    EXPECT_EQ(first.ButtonUp(), shared.ButtonUp());
    EXPECT_EQ(first.ButtonUp().Width(), 31);
    // Each button owns its copy: writing into one leaves the other as stored.
    first.ButtonUp().SetPixel(0, 0, 0);
    EXPECT_FALSE(first.ButtonUp() == shared.ButtonUp());
    second.LoadButtonUp(QStringLiteral(":/arrows/arrow-up.bmp"));
    EXPECT_EQ(second.ButtonUp(), shared.ButtonUp());
}

// Buttons that show the same resource draw it alike; a face written through its accessor, even
// through a reference kept across paints, is drawn as written, never as the resource it was read
// from.
TEST(StoredArtwork, AFaceWrittenThroughTheAccessorIsDrawnAsWritten)
{
    Log log;
    Backdrop window(log);
    const auto dressed = [&](int x) {
        auto *button = new TKestGraphicButton(&window);
        button->setGeometry(x, 10, 31, 31);
        button->LoadButtonUp(QStringLiteral(":/arrows/arrow-up.bmp"));
        return button;
    };
    TKestGraphicButton *plain = dressed(0);
    TKestGraphicButton *written = dressed(40);
    TKestGraphicButton *kept = dressed(80);
    written->ButtonUp() = solid(31, 31, 0x808080);
    image::TBitmap &face = kept->ButtonUp();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto surface
        = [&] { return window.windowHandle()->screen()->grabWindow(window.winId()).toImage(); };
    const QImage stored = ui::toQImage(plain->ButtonUp());
    QImage shot = surface();
    for (const int x : {0, 80})
        for (const QPoint p : {QPoint(15, 15), QPoint(3, 3), QPoint(15, 5)})
            EXPECT_EQ(shot.pixel(x + p.x(), 10 + p.y()), stored.pixel(p)) << x;
    EXPECT_EQ(shot.pixel(40 + 15, 10 + 15), UpColour);

    face = solid(31, 31, 0x0000FF); // red, written after the first paint
    kept->repaint();
    shot = surface();
    EXPECT_EQ(shot.pixel(80 + 15, 10 + 15), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(0 + 15, 10 + 15), stored.pixel(15, 15)) << "the others keep the stored";
}

// A lone button is its own window: a mask read from its source shapes it as well, with no parent
// window to raise about; so does one that is not one-bit, to no shape.
TEST(StoredArtwork, AMaskReadShapesALoneButtonToo)
{
    TKestGraphicButton button;
    button.LoadButtonMask(QStringLiteral(":/arrows/diamond-mask.bmp"));
    EXPECT_FALSE(button.RegionPending());
    EXPECT_EQ(button.mask(), RegionFromMask(diamondMask()));
    button.LoadButtonMask(QStringLiteral(":/arrows/arrow-up.bmp"));
    EXPECT_EQ(button.ButtonMask().BitsPerPixel(), 8);
    EXPECT_TRUE(button.mask().isEmpty());
}

// A window of buttons dressed from their sources shows its first frame in one paint of each
// control: no button changes its shape while the window is being painted, which would have the
// window painted once more.
TEST(StoredArtwork, TheFirstFrameIsOnePaintOfEachControl)
{
    struct Counter : QObject
    {
        std::map<QObject *, int> paints;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints[watched];
            return false;
        }
    } counter;
    Log log;
    Backdrop window(log);
    window.installEventFilter(&counter);
    std::vector<TKestGraphicButton *> buttons;
    for (int i = 0; i < 4; ++i) {
        auto *button = new TKestGraphicButton(&window);
        button->setGeometry(10 + 25 * i, 10, 31, 31);
        button->setProperty("ButtonUp", QStringLiteral(":/arrows/arrow-up.bmp"));
        button->setProperty("ButtonMask", QStringLiteral(":/arrows/diamond-mask.bmp"));
        button->installEventFilter(&counter);
        buttons.push_back(button);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    EXPECT_EQ(counter.paints[&window], 1);
    for (TKestGraphicButton *button : buttons)
        EXPECT_EQ(counter.paints[button], 1);
}

TEST(DesigningButton, ShowsItsBackgroundAndADottedOutline)
{
    Log log;
    Backdrop window(log);
    auto *button = new TKestGraphicButton(&window);
    button->move(10, 10);
    button->SetDesigning(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage surface = window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    EXPECT_EQ(surface.pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(11, 10), BackdropColour) << "the outline is dotted";
    EXPECT_EQ(surface.pixel(12, 10), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(10 + 24, 10 + 24), BackdropColour);
}

} // namespace
