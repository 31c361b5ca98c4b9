// The real editor on Wayland: Debian's weston with its headless back end and the pixman
// renderer, at output scale 1 and 2, the editor on Qt's wayland platform plugin. The first
// frame, as weston's screenshooter takes it, shows the window at its size, the picture area
// with the selection rectangle, and the diamond buttons cut to their shape.
#include "../support/kept.h"
#include "../support/scratch.h"
#include "xsession.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using xsession::Child;

constexpr QRgb background = 0x203040;

QRgb rgb(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

bool all(const QImage &image, QRect area, QRgb colour)
{
    if (!image.rect().contains(area))
        return false;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (rgb(image, x, y) != colour)
                return false;
    return true;
}

// The selection rectangle as the editor starts: 14 x 14 pixels at window pixel (149, 31), an
// outline two pixels wide that inverts the white picture area beneath. Returns the screen
// pixel of the window's top-left corner.
std::optional<QPoint> findWindow(const QImage &shot, int n)
{
    for (int y = 1; y + 14 * n < shot.height(); ++y)
        for (int x = 1; x + 14 * n < shot.width(); ++x) {
            if (rgb(shot, x, y) != 0 || rgb(shot, x - 1, y) != 0xFFFFFF
                || rgb(shot, x, y - 1) != 0xFFFFFF)
                continue;
            if (all(shot, QRect(x, y, 14 * n, 2 * n), 0) && all(shot, QRect(x, y, 2 * n, 14 * n), 0)
                && all(shot, QRect(x + 12 * n, y, 2 * n, 14 * n), 0)
                && all(shot, QRect(x, y + 12 * n, 14 * n, 2 * n), 0)
                && all(shot, QRect(x + 2 * n, y + 2 * n, 10 * n, 10 * n), 0xFFFFFF))
                return QPoint(x - 149 * n, y - 31 * n);
        }
    return std::nullopt;
}

class EditorOnWayland : public ::testing::TestWithParam<int>
{ };

TEST_P(EditorOnWayland, FirstFrameAtTheOutputScale)
{
    const int n = GetParam();
    // A runtime folder of this run's own (weston and Wayland clients insist on mode 0700): the
    // socket that weston makes in it is nobody else's.
    const testsupport::ScratchFolder runtime;
    // A plain background and no panel, so that the window stands out as it is.
    const std::filesystem::path config = runtime.path() / "weston.ini";
    std::ofstream(config) << "[shell]\nbackground-color=0xff203040\npanel-position=none\n"
                             "locking=false\n";
    const std::string socket = "tovrik-" + std::to_string(n);
    const std::string runtimeEnv = "XDG_RUNTIME_DIR=" + runtime.path().string();
    // --debug lets any client take screenshots.
    Child weston(
        {WESTON_EXECUTABLE, "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket,
         "--width=1000", "--height=500", "--scale=" + std::to_string(n), "--idle-time=0", "--debug",
         "--config=" + config.string(), "--log=" + (runtime.path() / "weston.log").string()},
        {runtimeEnv});
    for (int i = 0; i < 250 && !std::filesystem::exists(runtime.path() / socket); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(std::filesystem::exists(runtime.path() / socket)) << "weston did not start";

    // No X display to fall back on: the editor runs on Wayland or not at all.
    const char *installed = std::getenv("TOVRIK_EDITOR");
    Child editor(
        {installed && *installed ? installed : EDITOR_EXECUTABLE},
        {runtimeEnv, "WAYLAND_DISPLAY=" + socket, "DISPLAY=", "QT_QPA_PLATFORM=wayland",
         "QT_WAYLAND_DISABLE_WINDOWDECORATION=1",
         std::string("LSAN_OPTIONS=suppressions=") + TOVRIK_SOURCE_DIR + "/tests/smoke/lsan.supp"});

    QImage shot;
    std::optional<QPoint> origin;
    for (int i = 0; i < 50 && !origin; ++i) {
        std::this_thread::sleep_for(200ms);
        ASSERT_TRUE(editor.running()) << "the editor ended";
        xsession::output("cd '" + runtime.path().string() + "' && " + runtimeEnv
                         + " WAYLAND_DISPLAY=" + socket + " " + SCREENSHOOTER_EXECUTABLE
                         + " >/dev/null 2>&1");
        for (const auto &entry : std::filesystem::directory_iterator(runtime.path()))
            if (entry.path().extension() == ".png") {
                shot.load(QString::fromStdString(entry.path().string()));
                std::filesystem::remove(entry.path());
            }
        if (!shot.isNull())
            origin = findWindow(shot, n);
    }
    ASSERT_TRUE(origin) << "no editor window with its selection rectangle on the screen";
    testsupport::keep(".png", shot);
    const int left = origin->x();
    const int top = origin->y();

    // The window is 636 x 285 at the output's scale: the background ends where it begins.
    EXPECT_EQ(rgb(shot, left - 1, top + 100 * n), background);
    EXPECT_NE(rgb(shot, left, top + 100 * n), background);
    EXPECT_NE(rgb(shot, left + 636 * n - 1, top + 100 * n), background);
    EXPECT_EQ(rgb(shot, left + 636 * n, top + 100 * n), background);
    EXPECT_EQ(rgb(shot, left + 300 * n, top - 1), background);
    EXPECT_NE(rgb(shot, left + 300 * n, top), background);
    EXPECT_NE(rgb(shot, left + 300 * n, top + 285 * n - 1), background);
    EXPECT_EQ(rgb(shot, left + 300 * n, top + 285 * n), background);

    // The picture area is white beside the selection rectangle, each pixel a block.
    EXPECT_TRUE(all(shot, QRect(left + 9 * n, top + 9 * n, 140 * n, 120 * n), 0xFFFFFF));
    EXPECT_TRUE(all(shot, QRect(left + 163 * n, top + 9 * n, 166 * n, 120 * n), 0xFFFFFF));

    // Each "up" arrow button: its dark arrow in the middle, and the corners of its box, which
    // its picture paints white, cut away to the group box beneath.
    const QRgb face = rgb(shot, left + n, top + n);
    EXPECT_NE(face, 0xFFFFFFu);
    for (const QPoint box : {QPoint(204, 152), QPoint(128, 152), QPoint(39, 152)}) {
        const QRect arrow(left + (box.x() + 14) * n, top + (box.y() + 12) * n, 3 * n, 3 * n);
        EXPECT_TRUE(all(shot, arrow, 0x505050u) && rgb(shot, arrow.x(), arrow.y()) == 0x505050u)
            << box.x() << "," << box.y() << ": " << std::hex << rgb(shot, arrow.x(), arrow.y());
        for (const QPoint corner : {QPoint(0, 0), QPoint(30, 0)}) {
            const QRect block(left + (box.x() + corner.x()) * n, top + (box.y() + corner.y()) * n,
                              n, n);
            int white = 0;
            for (int y = block.top(); y <= block.bottom(); ++y)
                for (int x = block.left(); x <= block.right(); ++x)
                    white += rgb(shot, x, y) == 0xFFFFFF;
            EXPECT_EQ(white, 0) << box.x() << "," << box.y() << " corner " << corner.x();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Weston, EditorOnWayland, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "Scale" + std::to_string(info.param);
                         });

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
