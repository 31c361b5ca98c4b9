#pragma once

#include <string>

// Typing on an X display through the XTest extension, as a user at its keyboard. Kept apart
// from the tests, since Xlib's headers define names (None, True, Bool) that clash with C++ code.
namespace xkeys {

// Gives `window` the keyboard and types Ctrl+S; false when the display cannot be reached.
bool typeControlS(const std::string &display, unsigned long window);

} // namespace xkeys
