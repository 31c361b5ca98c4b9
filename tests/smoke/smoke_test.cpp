#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace std::chrono_literals;

// A child process, killed and reaped when it goes out of scope.
class Child
{
public:
    Child(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
          int keepFd = -1)
    {
        std::vector<std::string> env = extraEnv;
        for (char **e = environ; *e; ++e)
            env.emplace_back(*e);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char *> envp;
        for (const std::string &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        (void)keepFd; // inherited: spawned processes keep descriptors not marked close-on-exec
        if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    bool running() const
    {
        int status = 0;
        return m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }
    // Waits up to `limit` for the process to end; its exit code, or nothing when it did not
    // end normally in time.
    std::optional<int> exitCode(std::chrono::milliseconds limit)
    {
        for (auto waited = 0ms; waited < limit; waited += 20ms) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                if (WIFEXITED(status))
                    return WEXITSTATUS(status);
                return std::nullopt;
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
};

std::string output(const std::string &command)
{
    std::string text;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

std::optional<std::string> match(const std::string &text, const char *pattern, int group = 1)
{
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern)))
        return std::nullopt;
    return m[group].str();
}

// Starts Xvfb on a display number it picks itself, and waits until it takes connections.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_server.emplace(std::vector<std::string> {XVFB_EXECUTABLE, "-displayfd",
                                                   std::to_string(fds[1]), "-screen", "0",
                                                   "1280x1024x24", "-nolisten", "tcp"},
                         std::vector<std::string> {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    const std::string &name() const { return m_name; }

private:
    std::optional<Child> m_server;
    std::string m_name;
};

} // namespace

TEST(EditorSmoke, RealWindowUnderXvfb)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    // A command line has no effect: not even Qt's own options reach Qt.
    // The leak checker of a sanitizer build ignores the buffer that libdbus, loaded by Qt,
    // still holds at exit: it is not ours to free.
    // TOVRIK_EDITOR points the test at another copy of the program, an installed one say.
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
    shot.save(QStringLiteral(TOVRIK_BINARY_DIR "/editor-smoke-start.png"));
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
                      + " _NET_WM_ICON");
    }
    EXPECT_NE(icon.find("Icon (32 x 32)"), std::string::npos) << icon.substr(0, 80);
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
