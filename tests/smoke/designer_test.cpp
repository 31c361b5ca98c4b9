// Qt Designer, with the program's plugins, opens Form1.ui on its own X display: no warning
// dialog comes up and nothing is reported, the arrow buttons show their artwork as in the
// editor, and saving the form unchanged (Ctrl+S) writes back the same form.
#include "../support/kept.h"
#include "../support/scratch.h"
#include "xkeys.h"
#include "xsession.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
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

// The top-level window of Designer's main window, 0 when there is none.
unsigned long designerWindow(const std::string &display)
{
    std::istringstream tree(
        output(std::string(XWININFO_EXECUTABLE) + " -display " + display + " -root -children"));
    std::string line;
    while (std::getline(tree, line)) {
        if (line.find("\"Qt Designer\": (\"designer\"") != std::string::npos)
            return std::stoul(line.substr(line.find("0x")), nullptr, 16);
    }
    return 0;
}

// A form as text in which only what it means counts: the settings of a widget in any order, the
// members of a set in any order, the custom classes in any order; widgets, items and tab stops
// keep theirs.
QString meaning(const QDomElement &element)
{
    QStringList parts;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement())
            parts << meaning(n.toElement());
        else if (n.isText())
            parts << n.nodeValue().trimmed();
    }
    const QString tag = element.tagName();
    if (tag == QLatin1String("set")) {
        parts = element.text().split(QLatin1Char('|'));
        parts.sort();
    } else if (tag == QLatin1String("customwidgets")) {
        parts.sort();
    } else if (tag == QLatin1String("widget")) {
        // Settings first, sorted; then the child widgets in their order.
        QStringList settings;
        QStringList widgets;
        for (const QString &part : parts)
            (part.startsWith(QLatin1String("<property")) ? settings : widgets) << part;
        settings.sort();
        parts = settings + widgets;
    }
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
    attributes.sort();
    return QLatin1Char('<') + tag + QLatin1Char(' ') + attributes.join(QLatin1Char(' '))
        + QLatin1Char('>') + parts.join(QLatin1Char(',')) + QLatin1Char('>');
}

QString meaningOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDomDocument document;
    document.setContent(&file);
    return meaning(document.documentElement());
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
    const testsupport::ScratchFolder scratch;
    const QString home = QString::fromStdString(scratch.path().string());
    const std::string log = (home + QStringLiteral("/designer.log")).toStdString();
    // A copy of the form with its artwork, since Designer saves it.
    const QString stored = QStringLiteral(TOVRIK_SOURCE_DIR "/resources/Form1.ui");
    const QString form = home + QStringLiteral("/Form1.ui");
    ASSERT_TRUE(QFile::copy(stored, form));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/arrows")));
    for (const QFileInfo &file :
         QDir(QStringLiteral(TOVRIK_SOURCE_DIR "/resources/arrows")).entryInfoList(QDir::Files))
        ASSERT_TRUE(
            QFile::copy(file.filePath(), home + QStringLiteral("/arrows/") + file.fileName()));
    const QDateTime copied = QFileInfo(form).lastModified();
    {
        Child designer({"/bin/sh", "-c",
                        std::string("exec '") + DESIGNER_EXECUTABLE + "' '" + form.toStdString()
                            + "' >'" + log + "' 2>&1"},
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
        testsupport::keep(".png", client.primaryScreen()->grabWindow(0).toImage());
        for (const std::string &name : windowNames(display.name()))
            EXPECT_TRUE(name == "Qt Designer" || name.rfind("Qt Selection Owner", 0) == 0)
                << "a window besides Designer's: \"" << name << "\"";
        ASSERT_TRUE(designer.running());

        // Saved without a change, the form says what it said before.
        const unsigned long window = designerWindow(display.name());
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(xkeys::typeControlS(display.name(), window));
        bool saved = false;
        for (int i = 0; i < 100 && !saved; ++i) {
            std::this_thread::sleep_for(50ms);
            saved = QFileInfo(form).lastModified() != copied;
        }
        ASSERT_TRUE(saved) << "Designer did not save the form";
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(meaningOf(form).toStdString(), meaningOf(stored).toStdString());
        QFile written(form);
        if (written.open(QIODevice::ReadOnly))
            testsupport::keep(".Form1.ui", written.readAll());
    }
    std::ifstream reported(log);
    std::string line;
    while (std::getline(reported, line))
        ADD_FAILURE() << "Designer reported: " << line;
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
