#include "kestgraphicbutton.h"

#include <QMouseEvent>

TKestGraphicButton::TKestGraphicButton(QWidget *parent)
    : QWidget(parent)
{
}

void TKestGraphicButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit OnClick();
}
