#pragma once

#include "shiftstate.h"

#include <QColor>
#include <QWidget>

#include <cstdint>

// A drawn rectangle: an outline in a pen and an inside in a brush, on its parent's surface. Its
// bounds Left, Top, Width and Height are signed 32-bit values that may lie anywhere, far off the
// window or with no extent; the widget takes the part of them that a QWidget can hold and is
// hidden when the width or height is 0 or less. Mouse positions are reported relative to the
// rectangle's own top-left corner, whatever part the widget shows. The widget paints nothing of
// its own background, so a not-xor pen inverts what lies beneath it.
class TShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth)
    Q_PROPERTY(PenStyle penStyle READ penStyle WRITE setPenStyle)
    Q_PROPERTY(PenMode penMode READ penMode WRITE setPenMode)
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(BrushStyle brushStyle READ brushStyle WRITE setBrushStyle)

public:
    enum PenStyle { psSolid, psDot, psClear };
    Q_ENUM(PenStyle)
    // pmNotXor inverts the pixels beneath a black pen.
    enum PenMode { pmCopy, pmNotXor };
    Q_ENUM(PenMode)
    enum BrushStyle { bsSolid, bsClear };
    Q_ENUM(BrushStyle)

    explicit TShape(QWidget *parent = nullptr);

    std::int32_t Left() const { return m_left; }
    std::int32_t Top() const { return m_top; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    void SetLeft(std::int32_t left) { SetBounds(left, m_top, m_width, m_height); }
    void SetTop(std::int32_t top) { SetBounds(m_left, top, m_width, m_height); }
    void SetWidth(std::int32_t width) { SetBounds(m_left, m_top, width, m_height); }
    void SetHeight(std::int32_t height) { SetBounds(m_left, m_top, m_width, height); }
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor &color);
    int penWidth() const { return m_penWidth; }
    void setPenWidth(int width);
    PenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(PenStyle style);
    PenMode penMode() const { return m_penMode; }
    void setPenMode(PenMode mode);
    QColor brushColor() const { return m_brushColor; }
    void setBrushColor(const QColor &color);
    BrushStyle brushStyle() const { return m_brushStyle; }
    void setBrushStyle(BrushStyle style);

    // Takes the bounds from the widget's geometry, as a form's description sets it.
    void takeBoundsFromGeometry();

signals:
    void OnMouseDown(QObject *sender, Qt::MouseButton button, ui::ShiftState shift, int x, int y);
    void OnMouseMove(QObject *sender, ui::ShiftState shift, int x, int y);
    void OnMouseUp(QObject *sender, Qt::MouseButton button, ui::ShiftState shift, int x, int y);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeWidget();
    // A widget position as a position relative to the shape's top-left corner.
    int shapeX(int widgetX) const;
    int shapeY(int widgetY) const;

    std::int32_t m_left = 0;
    std::int32_t m_top = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    bool m_placing = false;
    QColor m_penColor = Qt::black;
    int m_penWidth = 1;
    PenStyle m_penStyle = psSolid;
    PenMode m_penMode = pmCopy;
    QColor m_brushColor = Qt::white;
    BrushStyle m_brushStyle = bsSolid;
};
