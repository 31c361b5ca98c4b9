/*
 * Fakes mouse input over one connection held from constructor to destructor; connected() must be
 * true before the other calls.
 */
#include "xpointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace xpointer {

namespace {

Display *x(void *display)
{
    return static_cast<Display *>(display);
}

} // namespace

Pointer::Pointer(const std::string &display)
    : m_display(XOpenDisplay(display.c_str()))
{ }

Pointer::~Pointer()
{
    if (m_display)
        XCloseDisplay(x(m_display));
}

void Pointer::windowOrigin(unsigned long window, int &originX, int &originY) const
{
    // The window's own (0, 0) is translated to root coordinates; child is only a required output.
    Window child = 0;
    XTranslateCoordinates(x(m_display), Window(window), DefaultRootWindow(x(m_display)), 0, 0,
                          &originX, &originY, &child);
}

void Pointer::moveTo(int toX, int toY)
{
    // Screen -1 is the one the pointer is on.
    XTestFakeMotionEvent(x(m_display), -1, toX, toY, 0);
    XSync(x(m_display), False);
}

void Pointer::press(unsigned button)
{
    // The button stays down until release(), so moveTo() in between drags.
    XTestFakeButtonEvent(x(m_display), button, True, 0);
    XSync(x(m_display), False);
}

void Pointer::release(unsigned button)
{
    XTestFakeButtonEvent(x(m_display), button, False, 0);
    XSync(x(m_display), False);
}

} // namespace xpointer
