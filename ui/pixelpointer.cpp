/*
 * Swaps a mouse or enter event at a fractional position for a copy on the whole pixel and sends
 * that to the same window. The copy passes through this filter again, is found whole and goes on
 * to the window, so the resending stops after one round.
 */
#include "pixelpointer.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <cmath>

namespace ui {

namespace {

QPointF wholePixel(QPointF p)
{
    // Floor rather than a cast: -0.5 becomes -1, not 0, so a pointer just outside the window's
    // left or top edge stays outside.
    return QPointF(std::floor(p.x()), std::floor(p.y()));
}

} // namespace

PixelPointer::PixelPointer(QObject *parent)
    : QObject(parent)
{ }

bool PixelPointer::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF local = mouse->position();
        const QPointF whole = wholePixel(local);
        if (whole == local)
            return false;
        // The window's position on the screen is whole, so the global position moves by the
        // same amount as the local one.
        const QPointF offset = whole - local;
        QMouseEvent snapped(mouse->type(), whole, mouse->scenePosition() + offset,
                            mouse->globalPosition() + offset, mouse->button(), mouse->buttons(),
                            mouse->modifiers(), mouse->pointingDevice());
        // The constructor takes no timestamp, so it is carried over separately.
        snapped.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(watched, &snapped);
        // The window answered the copy, so its answer is put on the event the sender holds.
        event->setAccepted(snapped.isAccepted());
        return true;
    }
    case QEvent::Enter: {
        auto *enter = static_cast<QEnterEvent *>(event);
        const QPointF local = enter->position();
        const QPointF whole = wholePixel(local);
        if (whole == local)
            return false;
        const QPointF offset = whole - local;
        QEnterEvent snapped(whole, enter->scenePosition() + offset,
                            enter->globalPosition() + offset, enter->pointingDevice());
        QCoreApplication::sendEvent(watched, &snapped);
        return true;
    }
    default:
        return false;
    }
}

} // namespace ui
