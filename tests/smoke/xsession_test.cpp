// The private X servers of the real-window tests: servers started at the same moment, from
// several threads as from several tests, each get a display of their own that leads to them,
// also while others end; and a server that reports no display, or one that takes no
// connection, gives no display at all.
#include "xsession.h"

#include "../support/scratch.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using xsession::VirtualDisplay;

// `count` displays started together, each with a screen `firstWidth` + its index wide.
std::vector<std::unique_ptr<VirtualDisplay>> startTogether(int count, int firstWidth)
{
    std::vector<std::unique_ptr<VirtualDisplay>> displays(static_cast<std::size_t>(count));
    std::latch go(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            displays[std::size_t(i)]
                = std::make_unique<VirtualDisplay>(std::to_string(firstWidth + i) + "x200x24");
        });
    for (std::thread &thread : threads)
        thread.join();
    return displays;
}

// The width of the screen that a new connection to `name` finds; 0 when it finds none.
int screenWidth(const std::string &name)
{
    xcb_connection_t *connection = xcb_connect(name.c_str(), nullptr);
    int width = 0;
    if (!xcb_connection_has_error(connection))
        width = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->width_in_pixels;
    xcb_disconnect(connection);
    return width;
}

struct Expected
{
    const VirtualDisplay *display;
    int width;
};

// Every display has a name of its own, and a client that connects by that name reaches the
// server started for it.
void expectDisplaysOfTheirOwn(const std::vector<Expected> &expected)
{
    std::set<std::string> names;
    for (const Expected &e : expected) {
        ASSERT_FALSE(e.display->name().empty()) << "the display " << e.width << " wide";
        EXPECT_TRUE(names.insert(e.display->name()).second) << e.display->name() << " twice";
        EXPECT_EQ(screenWidth(e.display->name()), e.width) << e.display->name();
    }
}

TEST(VirtualDisplay, StartedTogetherEachHasADisplayOfItsOwn)
{
    constexpr int count = 8;
    std::vector<std::unique_ptr<VirtualDisplay>> first = startTogether(count, 600);
    std::vector<Expected> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back({first[std::size_t(i)].get(), 600 + i});
    expectDisplaysOfTheirOwn(expected);

    // Half of them end while as many again start: numbers given back are taken anew, and
    // none twice.
    std::vector<std::unique_ptr<VirtualDisplay>> second;
    std::thread ending([&] {
        for (int i = 0; i < count; i += 2)
            first[std::size_t(i)].reset();
    });
    second = startTogether(count, 700);
    ending.join();
    expected.clear();
    for (int i = 1; i < count; i += 2)
        expected.push_back({first[std::size_t(i)].get(), 600 + i});
    for (int i = 0; i < count; ++i)
        expected.push_back({second[std::size_t(i)].get(), 700 + i});
    expectDisplaysOfTheirOwn(expected);
}

TEST(VirtualDisplay, NoNameWithoutADisplayThatTakesConnections)
{
    const testsupport::ScratchFolder scratch;
    // Stands in for Xvfb and is called as it is: -displayfd FD -screen 0 SIZE -nolisten tcp.
    const auto script = [&](const std::string &name, const std::string &body) {
        const std::filesystem::path path = scratch / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    };
    const struct
    {
        const char *what;
        std::string server;
    } cases[] = {
        {"ends at once", script("ends", "exit 1")},
        {"ends after half a number", script("half", "printf 12 >&$2")},
        {"reports a display nobody serves", script("nobody", "echo 64999 >&$2; exec sleep 60")},
    };
    for (const auto &c : cases) {
        const VirtualDisplay display("640x200x24", c.server);
        EXPECT_EQ(display.name(), "") << c.what;
    }
}

} // namespace
