// Qt Designer, with the program's plugins, opens Form1.ui on its own X display: no warning
// dialog comes up and nothing is reported, and the arrow buttons show their artwork as in the
// editor.
#include "xsession.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using xsession::Child;
using xsession::output;
using xsession::VirtualDisplay;

// The names of the top-level windows on the display.
std::vector<std::string> windowNames(const std::string &display)
{
    std::vector<std::string> names;
    std::istringstream tree(
        output(std::string(XWININFO_EXECUTABLE) + " -display " + display + " -root -children"));
    std::string line;
    while (std::getline(tree, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.find('"', open + 1);
        if (open != std::string::npos && close != std::string::npos)
            names.push_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

// Where `picture` shows on `screen` within its diamond, pixel for pixel.
int placesShowing(const QImage &screen, const QImage &picture)
{
    std::vector<QPoint> diamond;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (std::abs(x - 15) + std::abs(y - 15) <= 15)
                diamond.push_back({x, y});
    int found = 0;
    for (int y = 0; y + picture.height() <= screen.height(); ++y)
        for (int x = 0; x + picture.width() <= screen.width(); ++x) {
            bool same = true;
            for (const QPoint &p : diamond) {
                if ((screen.pixel(x + p.x(), y + p.y()) | 0xFF000000)
                    != (picture.pixel(p) | 0xFF000000)) {
                    same = false;
                    break;
                }
            }
            found += same;
        }
    return found;
}

TEST(DesignerSmoke, OpensTheFormWithoutAWarningAndShowsTheArtwork)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    // Designer keeps its settings in the home folder: a fresh one, as on first use.
    const QString home = QDir::temp().filePath(QStringLiteral("tovrik-designer-%1").arg(getpid()));
    QDir(home).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(home));
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string log = (home + QStringLiteral("/designer.log")).toStdString();
    {
        Child designer({"/bin/sh", "-c",
                        std::string("exec '") + DESIGNER_EXECUTABLE + "' '" + TOVRIK_SOURCE_DIR
                            + "/resources/Form1.ui' >'" + log + "' 2>&1"},
                       {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
                        "HOME=" + home.toStdString(), "XDG_CONFIG_HOME=" + home.toStdString(),
                        "XDG_RUNTIME_DIR=" + home.toStdString(),
                        std::string("QT_PLUGIN_PATH=") + PLUGIN_ROOT});
        bool up = false;
        for (int i = 0; i < 200 && !up; ++i) {
            std::this_thread::sleep_for(50ms);
            for (const std::string &name : windowNames(display.name()))
                up = up || name == "Qt Designer";
        }
        ASSERT_TRUE(up) << "Designer did not come up";
        ASSERT_TRUE(designer.running());

        // The form is laid out once the main window shows; give a warning the time to appear.
        std::string displayArg = display.name();
        char arg0[] = "designer-smoke";
        char arg1[] = "-platform";
        char arg2[] = "xcb";
        char arg3[] = "-display";
        char *argv[] = {arg0, arg1, arg2, arg3, displayArg.data(), nullptr};
        int argc = 5;
        QGuiApplication client(argc, argv);
        const QImage up0(QStringLiteral(TOVRIK_SOURCE_DIR "/resources/arrows/arrow-up.bmp"));
        ASSERT_EQ(up0.size(), QSize(31, 31));
        int shown = 0;
        for (int i = 0; i < 40 && shown == 0; ++i) {
            std::this_thread::sleep_for(250ms);
            shown = placesShowing(client.primaryScreen()->grabWindow(0).toImage(), up0);
        }
        // The Size group's up arrow at least is in view; further groups may lie beyond the
        // edge of Designer's form area.
        EXPECT_GE(shown, 1) << "no arrow button shows its up image";
        std::this_thread::sleep_for(500ms);
        client.primaryScreen()->grabWindow(0).save(
            QStringLiteral(TOVRIK_BINARY_DIR "/designer-smoke.png"));
        for (const std::string &name : windowNames(display.name()))
            EXPECT_TRUE(name == "Qt Designer" || name.rfind("Qt Selection Owner", 0) == 0)
                << "a window besides Designer's: \"" << name << "\"";
        EXPECT_TRUE(designer.running());
    }
    std::ifstream reported(log);
    std::string line;
    while (std::getline(reported, line))
        ADD_FAILURE() << "Designer reported: " << line;
    QDir(home).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
