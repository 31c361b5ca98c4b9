#pragma once

#include <Qt>

// The state of the modifier keys and mouse buttons that the drawn elements pass to their mouse
// handlers.
namespace ui {

struct ShiftState
{
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
};

} // namespace ui
