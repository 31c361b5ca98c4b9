// The editor at a scale factor of 2 on a real X server, against the same editor at 1x: the
// same pixels over the picture and the arrow buttons (each enlarged to a 2 x 2 block), and the
// same hover readouts, drags, Render, Save Map and clicks past a diamond's corner, with the
// pointer moved by the X server in its own pixels.
//
// The test starts its own Xvfb per run and runs this program once more in it as the probe
// (`--probe FOLDER`): the probe opens the main window, takes its screenshot, drives it through
// XTest and writes what it saw into FOLDER, which the test then compares. Both screenshots are
// kept in the build folder's test-output/, named after the test.
#include "../support/kept.h"
#include "../ui/scripted.h"
#include "xpointer.h"
#include "xsession.h"

#include "app/startup.h"
#include "app/tform1.h"
#include "ui/application.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char *const arrowButtons[]
    = {"SBtnUp",   "SBtnDown",  "SBtnLeft", "SBtnRight", "FBtnUp",    "FbtnDown",
       "FBtnleft", "FBtnRight", "SzBtnUp",  "SzBtnDown", "SzBtnLeft", "SzBtnRight"};

// ---- The probe: runs inside the editor's process, at whatever scale Qt picked.

class Probe
{
public:
    explicit Probe(const std::string &folder)
        : m_folder(folder)
        , m_pointer(qgetenv("DISPLAY").toStdString())
    { }

    int run()
    {
        if (!m_pointer.connected())
            return 2;
        // Clicks that follow each other on one spot are clicks, never a double click.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
        fillPicture();
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return 3;
        QTest::qWait(200);
        m_scale = int(form.windowHandle()->devicePixelRatio());
        m_pointer.windowOrigin(form.winId(), m_originX, m_originY);
        std::ofstream(m_folder + "/scale") << m_scale << "\n";
        screenshot();
        comparedPixels();
        hovers();
        drags();
        renderAndSave();
        diamondCorners();
        std::ofstream(m_folder + "/results") << out.str();
        return 0;
    }

private:
    // A picture whose neighbouring pixels all differ, and a key map with a cell per pixel
    // that differs from its neighbours' too.
    void fillPicture()
    {
        image::TBitmap picture(keymap::MapWidth, keymap::MapHeight, 24);
        for (int y = 0; y < keymap::MapHeight; ++y) {
            std::uint8_t *row = picture.ScanLine(y);
            for (int x = 0; x < keymap::MapWidth; ++x) {
                row[3 * x] = std::uint8_t(x * 37 + y * 11);
                row[3 * x + 1] = std::uint8_t((x ^ (y * 7)) * 5);
                row[3 * x + 2] = std::uint8_t((x * y) + 3 * y);
            }
        }
        form.Image1->SetPicture(std::move(picture));
        for (int y = 0; y < keymap::MapHeight; ++y)
            for (int x = 0; x < keymap::MapWidth; ++x)
                KeyMap[std::size_t(keymap::cellIndex(x, y))]
                    = std::uint8_t(((x + 3 * y) % 113) | ((x + y) % 2 ? 0x80 : 0));
    }

    void screenshot()
    {
        const QImage shot = form.screen()->grabWindow(form.winId()).toImage();
        shot.save(QString::fromStdString(m_folder + "/shot.png"));
    }

    // In window pixels at 1x: where the screenshots must agree. The picture area, and in each
    // arrow button's box every pixel that the button shows or that shows the window's face
    // through its cut-away corners; not the texts of the labels and edits beneath, whose
    // hinting differs with the font's size.
    void comparedPixels()
    {
        QImage compared(form.size(), QImage::Format_Grayscale8);
        compared.fill(0);
        const QRect picture = form.Image1->geometry();
        for (int y = picture.top(); y <= picture.bottom(); ++y)
            for (int x = picture.left(); x <= picture.right(); ++x)
                compared.setPixel(x, y, 0xFFFFFFFF);
        for (const char *name : arrowButtons) {
            QWidget *button = form.findChild<QWidget *>(QString::fromLatin1(name));
            const QRect box = button->geometry();
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    QWidget *top = form.childAt(x, y);
                    if (top == button || top == nullptr)
                        compared.setPixel(x, y, 0xFFFFFFFF);
                }
        }
        compared.save(QString::fromStdString(m_folder + "/compared.png"));
    }

    // Moves the pointer to screen pixel (i, j) of window pixel (x, y)'s block.
    void moveTo(QPoint windowPixel, int i = 0, int j = 0)
    {
        m_pointer.moveTo(m_originX + m_scale * windowPixel.x() + i,
                         m_originY + m_scale * windowPixel.y() + j);
    }

    template<class Done> bool waitFor(Done done)
    {
        QDeadlineTimer deadline(2000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    // Every screen pixel of a picture pixel's block shows one readout: the picture pixel's.
    void hovers()
    {
        int moves = 0;
        QPoint last;
        // The connections end with this function, with what they count.
        QObject scope;
        QObject::connect(form.Image1, &TImage::OnMouseMove, &scope,
                         [&](QObject *, ui::ShiftState, int x, int y) {
                             ++moves;
                             last = QPoint(x, y);
                         });
        const QPoint origin = form.Image1->geometry().topLeft();
        for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(5, 7), QPoint(160, 60),
                               QPoint(318, 1), QPoint(319, 119), QPoint(0, 119)}) {
            std::set<std::string> seen;
            for (int j = 0; j < m_scale; ++j)
                for (int i = 0; i < m_scale; ++i) {
                    const int before = moves;
                    moveTo(origin + p, i, j);
                    std::ostringstream line;
                    if (!waitFor([&] { return moves > before; }))
                        line << "no move";
                    else
                        line << last.x() << "," << last.y() << " \""
                             << form.KeyHint->text().toStdString() << "\"";
                    seen.insert(line.str());
                }
            out << "hover " << p.x() << "," << p.y() << ":";
            for (const std::string &s : seen)
                out << " [" << s << "]";
            out << "\n";
        }
    }

    void shapeBounds(const char *what)
    {
        out << what << ": " << form.Shape->Left() << " " << form.Shape->Top() << " "
            << form.Shape->Width() << " " << form.Shape->Height() << "\n";
    }

    // Drags the selection rectangle by whole window pixels, taking hold of it at screen pixel
    // (i, i) of a block.
    void drag(QPoint from, QPoint by, int i)
    {
        moveTo(from, i, i);
        QTest::qWait(50);
        m_pointer.press(1);
        waitFor([&] { return DragActive; });
        for (int step = 1; step <= 4; ++step) {
            moveTo(from + by * step / 4, i, i);
            QTest::qWait(30);
        }
        m_pointer.release(1);
        waitFor([&] { return !DragActive; });
    }

    void drags()
    {
        shapeBounds("start");
        const QPoint corner(form.Shape->Left(), form.Shape->Top());
        drag(corner + QPoint(3, 3), QPoint(12, 8), m_scale - 1);
        shapeBounds("after a drag by 12,8");
        drag(QPoint(form.Shape->Left(), form.Shape->Top()) + QPoint(10, 2), QPoint(-7, -5), 0);
        shapeBounds("after a drag by -7,-5");
    }

    void click(QWidget *widget, QPoint at, int i, int j)
    {
        moveTo(widget->mapTo(&form, at), i, j);
        QTest::qWait(20);
        m_pointer.press(1);
        m_pointer.release(1);
        QTest::qWait(20);
    }

    // Render with a key and the lock ticked, its readout, and the map saved through the dialog.
    void renderAndSave()
    {
        testing_support::ScriptedApplication app;
        form.KeyList->setCurrentRow(42);
        form.CB->setChecked(true);
        int renders = 0;
        QObject scope;
        QObject::connect(form.Button3, &QPushButton::clicked, &scope, [&] { ++renders; });
        click(form.Button3, form.Button3->rect().center(), 0, 0);
        waitFor([&] { return renders > 0; });
        out << "render: " << renders << " \"" << form.KeyHint->text().toStdString() << "\"\n";
        // The rectangle lies above the zone it painted: it moves away first.
        const QPoint inZone(form.Shape->Left() + 1 - form.Image1->x(),
                            form.Shape->Top() + 1 - form.Image1->y());
        form.Shape->SetLeft(form.Shape->Left() + 40);
        moveTo(form.Image1->geometry().topLeft() + inZone, m_scale - 1, 0);
        QTest::qWait(100);
        out << "hover in the zone: \"" << form.KeyHint->text().toStdString() << "\"\n";

        app.dialogs.answer(QString::fromStdString(m_folder + "/kbd.map"));
        click(form.Button2, form.Button2->rect().center(), 0, 0);
        waitFor([&] { return app.dialogs.answers.empty(); });
        QTest::qWait(50);
        out << "boxes: " << app.boxes.boxes.size() << "\n";
    }

    // Just outside a diamond's corner, where another arrow button's diamond lies beneath, a
    // click reaches that button; just inside it, the button itself.
    void diamondCorners()
    {
        std::vector<std::string> clicked;
        QObject scope;
        std::vector<TKestGraphicButton *> buttons;
        for (const char *name : arrowButtons) {
            auto *button = form.findChild<TKestGraphicButton *>(QString::fromLatin1(name));
            buttons.push_back(button);
            QObject::connect(button, &TKestGraphicButton::OnClick, &scope, [&clicked, button] {
                clicked.push_back(button->objectName().toStdString());
            });
        }
        int cases = 0;
        for (TKestGraphicButton *above : buttons) {
            const QRegion shape = above->mask();
            const QRect box = above->rect();
            bool found = false;
            for (int y = 0; y < box.height() && !found; ++y)
                for (int x = 0; x < box.width() && !found; ++x) {
                    const QPoint outside(x, y);
                    if (shape.contains(outside))
                        continue;
                    QWidget *beneath = form.childAt(above->mapTo(&form, outside));
                    if (!qobject_cast<TKestGraphicButton *>(beneath) || beneath == above)
                        continue;
                    for (const QPoint step :
                         {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QPoint inside = outside + step;
                        if (found || !box.contains(inside) || !shape.contains(inside)
                            || form.childAt(above->mapTo(&form, inside)) != above)
                            continue;
                        found = true;
                        for (const QPoint p : {outside, inside}) {
                            std::set<std::string> seen;
                            for (int j = 0; j < m_scale; ++j)
                                for (int i = 0; i < m_scale; ++i) {
                                    clicked.clear();
                                    click(above, p, i, j);
                                    waitFor([&] { return !clicked.empty(); });
                                    seen.insert(clicked.empty() ? "nothing" : clicked.back());
                                }
                            out << "click " << above->objectName().toStdString() << " "
                                << (p == outside ? "outside" : "inside") << " at " << p.x() << ","
                                << p.y() << ":";
                            for (const std::string &s : seen)
                                out << " " << s;
                            out << "\n";
                        }
                    }
                }
            if (found && ++cases == 3)
                break;
        }
        out << "corner cases: " << cases << "\n";
    }

    std::string m_folder;
    xpointer::Pointer m_pointer;
    TForm1 form;
    std::ostringstream out;
    int m_scale = 1;
    int m_originX = 0;
    int m_originY = 0;
};

// ---- The test.

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets the display's resource database, as `xrdb` does, for as long as it lives: Xvfb resets
// itself, resources included, when its last client leaves.
class Resources
{
public:
    Resources(const std::string &display, const std::string &resources)
        : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_void_cookie_t set = xcb_change_property_checked(
            m_connection, XCB_PROP_MODE_REPLACE, screen->root, XCB_ATOM_RESOURCE_MANAGER,
            XCB_ATOM_STRING, 8, std::uint32_t(resources.size()), resources.data());
        xcb_generic_error_t *error = xcb_request_check(m_connection, set);
        m_set = error == nullptr;
        std::free(error);
    }
    ~Resources() { xcb_disconnect(m_connection); }
    Resources(const Resources &) = delete;
    Resources &operator=(const Resources &) = delete;
    bool set() const { return m_set; }

private:
    xcb_connection_t *m_connection;
    bool m_set = false;
};

struct ProbeRun
{
    int scale = 0;
    std::string results;
    std::string map;
    QImage shot;
    QImage compared;
};

// Runs the probe on a display of its own with `env` added to its environment.
ProbeRun probe(const std::string &name, const std::vector<std::string> &env, const char *resources)
{
    ProbeRun run;
    xsession::VirtualDisplay display;
    EXPECT_FALSE(display.name().empty()) << "Xvfb did not start";
    if (display.name().empty())
        return run;
    std::optional<Resources> database;
    if (resources) {
        database.emplace(display.name(), resources);
        EXPECT_TRUE(database->set());
    }
    // The probe writes into a folder of this run's own, which is its runtime folder as well.
    const testsupport::ScratchFolder scratch;
    const std::filesystem::path &folder = scratch.path();
    std::vector<std::string> all = env;
    all.push_back("DISPLAY=" + display.name());
    all.push_back("QT_QPA_PLATFORM=xcb");
    all.push_back("XDG_RUNTIME_DIR=" + folder.string());
    all.push_back(std::string("LSAN_OPTIONS=suppressions=") + TOVRIK_SOURCE_DIR
                  + "/tests/smoke/lsan.supp");
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(n, 0);
    xsession::Child child({self, "--probe", folder.string()}, all);
    const std::optional<int> code = child.exitCode(60s);
    EXPECT_EQ(code, 0) << name << ": the probe failed";
    if (code != 0)
        return run;
    run.scale = std::stoi(readFile(folder / "scale"));
    run.results = readFile(folder / "results");
    run.map = readFile(folder / "kbd.map");
    run.shot.load(QString::fromStdString((folder / "shot.png").string()));
    run.compared.load(QString::fromStdString((folder / "compared.png").string()));
    return run;
}

const ProbeRun &atOne()
{
    static const ProbeRun run = probe("1x", {"QT_SCALE_FACTOR=1"}, nullptr);
    return run;
}

struct Scaled
{
    const char *name;
    std::vector<std::string> env;
    const char *resources;
};

void PrintTo(const Scaled &scaled, std::ostream *out)
{
    *out << scaled.name;
}

class EditorAtScale2 : public ::testing::TestWithParam<Scaled>
{ };

TEST_P(EditorAtScale2, MatchesOneXEnlarged)
{
    const ProbeRun &one = atOne();
    ASSERT_EQ(one.scale, 1);
    ASSERT_EQ(one.shot.size(), QSize(636, 285));
    // At 1x every hover shows the pixel it is over and the map has its 38,400 cells.
    EXPECT_NE(one.results.find("hover 319,119: [319,119 "), std::string::npos) << one.results;
    EXPECT_EQ(one.map.size(), 38400u);
    // At 1x a click just inside a diamond's corner reaches its button, one just outside another.
    std::istringstream lines(one.results);
    int corners = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, std::regex(R"(click (\w+) (inside|outside) at \S+: (\w+))")))
            continue;
        ++corners;
        EXPECT_EQ(m[1] == m[3], m[2] == "inside") << line;
    }
    EXPECT_EQ(corners, 6) << one.results;

    const ProbeRun two = probe(GetParam().name, GetParam().env, GetParam().resources);
    testsupport::keep(".1x.png", one.shot);
    testsupport::keep(".2x.png", two.shot);
    ASSERT_EQ(two.scale, 2);
    // The window's logical size stays, drawn at twice the pixels.
    ASSERT_EQ(two.shot.size(), QSize(1272, 570));
    EXPECT_EQ(two.results, one.results);
    EXPECT_TRUE(two.map == one.map) << "the saved maps differ";

    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < one.shot.height(); ++y)
        for (int x = 0; x < one.shot.width(); ++x) {
            if (qGray(one.compared.pixel(x, y)) == 0)
                continue;
            const QRgb expected = one.shot.pixel(x, y) & 0xFFFFFF;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    if ((two.shot.pixel(2 * x + i, 2 * y + j) & 0xFFFFFF) != expected) {
                        if (differing++ < 5)
                            first << " (" << 2 * x + i << "," << 2 * y + j << ")";
                    }
        }
    EXPECT_EQ(differing, 0) << "screen pixels differ from the 1x window enlarged, first at"
                            << first.str();
}

INSTANTIATE_TEST_SUITE_P(
    RealX, EditorAtScale2,
    ::testing::Values(Scaled {"QtScaleFactor", {"QT_SCALE_FACTOR=2"}, nullptr},
                      Scaled {"XftDpi192", {"QT_SCALE_FACTOR=1"}, "Xft.dpi:\t192\n"}),
    [](const ::testing::TestParamInfo<Scaled> &info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--probe") == 0) {
        const std::string folder = argv[2];
        ui::Application::prepareProcess();
        int qtArgc = 1;
        QApplication application(qtArgc, argv);
        setUpEditorApplication();
        KeyMap.fill(0);
        return Probe(folder).run();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
