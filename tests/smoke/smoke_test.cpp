#include "../support/kept.h"
#include "../support/scratch.h"
#include "xsession.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using xsession::Child;
using xsession::match;
using xsession::output;
using xsession::VirtualDisplay;

} // namespace

TEST(EditorSmoke, RealWindowUnderXvfb)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    // A command line has no effect: not even Qt's own options reach Qt.
    // The leak checker of a sanitizer build ignores the buffer that libdbus, loaded by Qt,
    // still holds at exit: it is not ours to free.
    // TOVRIK_EDITOR points the test at another copy of the program, an installed one say.
    // The editor and this process's own Qt client have a runtime folder of this run's own.
    const testsupport::ScratchFolder scratch;
    ::setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
    const char *installed = std::getenv("TOVRIK_EDITOR");
    Child editor(
        {installed && *installed ? installed : EDITOR_EXECUTABLE, "-platform", "offscreen",
         "--anything", "kbd.map"},
        {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
         std::string("LSAN_OPTIONS=suppressions=") + TOVRIK_SOURCE_DIR + "/tests/smoke/lsan.supp"});

    const std::string caption = "Tovrik Port KBD Toolbar Editor";
    std::string info;
    for (int i = 0; i < 200 && !match(info, "Window id: (0x[0-9a-f]+)"); ++i) {
        std::this_thread::sleep_for(50ms);
        info = output(std::string(XWININFO_EXECUTABLE) + " -display " + display.name() + " -name '"
                      + caption + "' 2>/dev/null");
    }
    const std::optional<std::string> id = match(info, "Window id: (0x[0-9a-f]+)");
    ASSERT_TRUE(id) << "no window captioned \"" << caption << "\"";
    ASSERT_TRUE(editor.running());
    // No window manager runs, so the window is the client area itself.
    EXPECT_EQ(match(info, R"(Width: (\d+))"), "636");
    EXPECT_EQ(match(info, R"(Height: (\d+))"), "285");

    const std::string hints = output(std::string(XPROP_EXECUTABLE) + " -display " + display.name()
                                     + " -id " + *id + " WM_NORMAL_HINTS");
    EXPECT_EQ(match(hints, R"(minimum size: (\d+ by \d+))"), "636 by 285") << hints;
    EXPECT_EQ(match(hints, R"(maximum size: (\d+ by \d+))"), "636 by 285") << hints;
    const std::string name = output(std::string(XPROP_EXECUTABLE) + " -display " + display.name()
                                    + " -id " + *id + " _NET_WM_NAME");
    EXPECT_NE(name.find("\"" + caption + "\""), std::string::npos) << name;
    // Task bars that label a window by its icon name show the application's title.
    const std::string iconName = output(std::string(XPROP_EXECUTABLE) + " -display "
                                        + display.name() + " -id " + *id + " _NET_WM_ICON_NAME");
    EXPECT_NE(iconName.find("\"Tovrik Toolbar Editor\""), std::string::npos) << iconName;

    // The screenshot, taken by a Qt client of the same display.
    std::string displayArg = display.name();
    char arg0[] = "smoke";
    char arg1[] = "-platform";
    char arg2[] = "xcb";
    char arg3[] = "-display";
    char *argv[] = {arg0, arg1, arg2, arg3, displayArg.data(), nullptr};
    int argc = 5;
    QGuiApplication client(argc, argv);
    const WId window = WId(std::stoul(*id, nullptr, 16));
    QImage shot;
    for (int i = 0; i < 100; ++i) {
        shot = client.primaryScreen()->grabWindow(window).toImage();
        if (shot.size() == QSize(636, 285) && (shot.pixel(149, 31) & 0xFFFFFF) == 0)
            break;
        std::this_thread::sleep_for(50ms);
    }
    testsupport::keep(".png", shot);
    ASSERT_EQ(shot.size(), QSize(636, 285));
    const auto rgb = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; };
    // The toolbar area is white, framed by a dotted black line one pixel wide.
    for (const QPoint p : {QPoint(9, 9), QPoint(100, 60), QPoint(328, 128), QPoint(155, 37)})
        EXPECT_EQ(rgb(p.x(), p.y()), 0xFFFFFFu) << p.x() << "," << p.y();
    EXPECT_EQ(rgb(8, 8), 0x000000u);
    EXPECT_EQ(rgb(9, 8), 0xFFFFFFu);
    EXPECT_EQ(rgb(10, 8), 0x000000u);
    EXPECT_EQ(rgb(8, 10), 0x000000u);
    EXPECT_EQ(rgb(329, 9), 0x000000u);
    EXPECT_NE(rgb(331, 8), 0x000000u); // beyond the frame: the window's face
    // The selection outline, two pixels wide, inverts the white beneath it at 149, 31.
    for (const QPoint p : {QPoint(149, 31), QPoint(150, 32), QPoint(162, 44), QPoint(149, 44)})
        EXPECT_EQ(rgb(p.x(), p.y()), 0x000000u) << p.x() << "," << p.y();
    EXPECT_EQ(rgb(151, 33), 0xFFFFFFu);
    EXPECT_EQ(rgb(163, 45), 0xFFFFFFu);
    // The icon comes right after the first frame, to the window that showed that frame: the
    // window first found under the caption still is the only one, and it has the icon.
    std::string icon;
    for (int i = 0; i < 100 && icon.find("Icon (32 x 32)") == std::string::npos; ++i) {
        if (i)
            std::this_thread::sleep_for(50ms);
        icon = output(std::string(XPROP_EXECUTABLE) + " -display " + display.name() + " -id " + *id
                      + " -len 1000000000 _NET_WM_ICON");
    }
    // Every size the icon is drawn at, so that no task bar or dock scales one up.
    for (const char *size : {"16 x 16", "22 x 22", "24 x 24", "32 x 32", "48 x 48", "64 x 64",
                             "128 x 128", "256 x 256"})
        EXPECT_NE(icon.find(std::string("Icon (") + size + ")"), std::string::npos)
            << size << ": " << icon.substr(0, 80);
    const std::string tree
        = output(std::string(XWININFO_EXECUTABLE) + " -display " + display.name() + " -root -tree");
    const std::string named = "(0x[0-9a-f]+) \"" + caption + "\"";
    EXPECT_EQ(match(tree, named.c_str()), *id) << tree;
    EXPECT_EQ(tree.find("\"" + caption + "\""), tree.rfind("\"" + caption + "\"")) << tree;

    // Closing the window the way a window manager asks asks nothing and ends the program
    // with exit code 0.
    ASSERT_TRUE(editor.running());
    auto *connection = client.nativeInterface<QNativeInterface::QX11Application>()->connection();
    ASSERT_NE(connection, nullptr);
    const auto atom = [&](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t close {};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = xcb_window_t(window);
    close.type = atom("WM_PROTOCOLS");
    close.data.data32[0] = atom("WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&close));
    xcb_flush(connection);
    EXPECT_EQ(editor.exitCode(10s), 0);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
