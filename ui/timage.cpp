#include "timage.h"

#include "bitmapimage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

TImage::TImage(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
}

void TImage::SetPicture(image::TBitmap picture)
{
    m_picture = std::move(picture);
    // Only what the control can show is converted: a picture far larger than the control
    // costs no more than one of its size.
    m_image = ui::toQImage(m_picture, size());
    update();
}

void TImage::resizeEvent(QResizeEvent *)
{
    if (!m_picture.Empty())
        m_image = ui::toQImage(m_picture, size());
}

void TImage::paintEvent(QPaintEvent *event)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    const QRect area = event->rect().intersected(m_image.rect());
    painter.drawImage(area.topLeft(), m_image, area);
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(this, ui::shiftStateOf(*event), p.x(), p.y());
}
