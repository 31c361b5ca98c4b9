#pragma once

#include "shiftstate.h"

#include "image/bitmap.h"

#include <QImage>
#include <QWidget>

// An image control: holds a bitmap and draws it at its natural size from the control's top-left
// corner, never stretched, centred or resized to it; what the picture does not cover shows
// whatever lies beneath. Reports every mouse move, with or without a button held, in the
// control's own pixels.
class TImage : public QWidget
{
    Q_OBJECT

public:
    explicit TImage(QWidget *parent = nullptr);

    const image::TBitmap &Picture() const { return m_picture; }
    void SetPicture(image::TBitmap picture);

signals:
    void OnMouseMove(QObject *sender, ui::ShiftState shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    image::TBitmap m_picture;
    QImage m_image; // the part of m_picture that the control can show, as Qt draws it
};
