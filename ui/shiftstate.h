#pragma once

#include <QMouseEvent>
#include <Qt>

// The state of the modifier keys and mouse buttons that the drawn controls pass to their mouse
// handlers, with the mark of a double click's second press.
namespace ui {

struct ShiftState
{
    Qt::KeyboardModifiers modifiers;
    Qt::MouseButtons buttons;
    bool doubleClick = false;
};

// The state that came with a mouse event: the buttons held after it, and for the second press of
// a double click the double-click mark.
inline ShiftState shiftStateOf(const QMouseEvent &event)
{
    return {event.modifiers(), event.buttons(), event.type() == QEvent::MouseButtonDblClick};
}

} // namespace ui
