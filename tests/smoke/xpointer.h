#pragma once

#include <string>

// The pointer of an X display moved and clicked through the XTest extension, in the screen's
// own pixels, as a user's mouse does. Kept apart from the tests, since Xlib's headers define
// names (None, True, Bool) that clash with C++ code.
namespace xpointer {

class Pointer
{
public:
    explicit Pointer(const std::string &display);
    ~Pointer();
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;

    bool connected() const { return m_display != nullptr; }
    // Where the top-left pixel of `window` lies on the screen.
    void windowOrigin(unsigned long window, int &x, int &y) const;
    void moveTo(int x, int y);
    void press(unsigned button);
    void release(unsigned button);

private:
    void *m_display = nullptr;
};

} // namespace xpointer
