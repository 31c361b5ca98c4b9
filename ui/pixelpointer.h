#pragma once

#include <QObject>

namespace ui {

// Puts the mouse in whole logical pixels. At a scale factor of N, Qt hands a window the
// position of screen pixel (X, Y) as (X / N, Y / N), a fraction for all but the first pixel
// of each N x N block, and then rounds it when it picks the widget beneath and when a widget
// asks for a whole position: the right half of a block counts as the next logical pixel. This
// filter, installed on the application, sends each mouse event that reaches a window on with
// its position cut down to the logical pixel whose block the pointer is over, so that hit
// tests, masks and every handler see the same pixel anywhere in the block, as at 1x.
class PixelPointer : public QObject
{
    Q_OBJECT

public:
    explicit PixelPointer(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace ui
