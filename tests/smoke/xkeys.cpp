/*
 * Opens a connection of its own, focuses the window, and fakes the key events of one Ctrl+S there.
 */
#include "xkeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace xkeys {

bool typeControlS(const std::string &display, unsigned long window)
{
    Display *x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    XSetInputFocus(x, Window(window), RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    // The window takes the focus before the keys arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // XTest takes keycodes, so the keysyms go through this display's keyboard mapping.
    const unsigned control = XKeysymToKeycode(x, XK_Control_L);
    const unsigned s = XKeysymToKeycode(x, XK_s);
    // Control goes down first and up last, so S arrives modified.
    XTestFakeKeyEvent(x, control, True, 0);
    XTestFakeKeyEvent(x, s, True, 0);
    XTestFakeKeyEvent(x, s, False, 0);
    XTestFakeKeyEvent(x, control, False, 0);
    XSync(x, False);
    XCloseDisplay(x);
    return true;
}

} // namespace xkeys
