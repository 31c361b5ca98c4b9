/*
 * Keeps a rectangle's bounds in 32 bits, fits the widget to the part within reach, and paints and
 * reports the mouse from those bounds. A change of bounds goes through SetBounds() to
 * placeWidget(), which sets the geometry while m_placing is up; a geometry set elsewhere arrives
 * in event() and becomes the bounds. Painting and the mouse handlers bridge the two by the offset
 * between m_left, m_top and the widget's own position.
 */
#include "tshape.h"

#include "platform/saturate.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {

// The widget never reaches further than this from the window's origin; a shape beyond it is
// shown (and grabbed) only where it comes within reach.
constexpr std::int64_t Reach = std::int64_t(1) << 20;

// A half-open range along one axis, empty when begin is not below end.
struct Span
{
    std::int64_t begin;
    std::int64_t end; // exclusive
};

// Adds in 64 bits because start + length can pass the 32-bit range. A start of -2000000 with
// length 3000000 gives -1048576 to 1000000. A range wholly out of reach comes back with begin past
// end, which placeWidget() tests for.
Span visibleSpan(std::int32_t start, std::int32_t length)
{
    const std::int64_t end = std::int64_t(start) + length;
    return {std::max<std::int64_t>(start, -Reach), std::min<std::int64_t>(end, Reach)};
}

// A rectangle given in 64 bits, cut to `clip`.
QRect clipped(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
              const QRect &clip)
{
    const std::int64_t l = std::max<std::int64_t>(left, clip.left());
    const std::int64_t t = std::max<std::int64_t>(top, clip.top());
    // QRect's right() and bottom() name the last pixel inside, so adding one makes the ends
    // exclusive.
    const std::int64_t r = std::min<std::int64_t>(right, std::int64_t(clip.right()) + 1);
    const std::int64_t b = std::min<std::int64_t>(bottom, std::int64_t(clip.bottom()) + 1);
    if (l >= r || t >= b)
        return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

} // namespace

TShape::TShape(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    SetBounds(0, 0, 65, 65);
}

void TShape::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    // Unchanged bounds stop here, so placeWidget() does not show a widget that was hidden from
    // outside.
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    placeWidget();
}

void TShape::takeBoundsFromGeometry()
{
    const QRect g = geometry();
    SetBounds(g.x(), g.y(), g.width(), g.height());
}

void TShape::placeWidget()
{
    const Span xs = visibleSpan(m_left, m_width);
    const Span ys = visibleSpan(m_top, m_height);
    // Keeps event() from reading the cut geometry back as new bounds. It stays set across show(),
    // since Qt holds a hidden widget's move and resize events until then.
    m_placing = true;
    if (m_width <= 0 || m_height <= 0 || xs.begin >= xs.end || ys.begin >= ys.end) {
        hide();
    } else {
        setGeometry(int(xs.begin), int(ys.begin), int(xs.end - xs.begin), int(ys.end - ys.begin));
        show();
    }
    m_placing = false;
    // The bounds can change while the geometry stays the same, as when both ends remain beyond
    // reach.
    update();
}

void TShape::setPenColor(const QColor &color)
{
    m_penColor = color;
    update();
}

void TShape::setPenWidth(int width)
{
    m_penWidth = std::max(width, 1);
    update();
}

void TShape::setPenStyle(PenStyle style)
{
    m_penStyle = style;
    update();
}

void TShape::setPenMode(PenMode mode)
{
    m_penMode = mode;
    update();
}

void TShape::setBrushColor(const QColor &color)
{
    m_brushColor = color;
    update();
}

void TShape::setBrushStyle(BrushStyle style)
{
    m_brushStyle = style;
    update();
}

bool TShape::event(QEvent *event)
{
    // A geometry set from outside (a form's description, a designer) becomes the bounds.
    if (!m_placing && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && !isHidden()) {
        // Bounds 2000000 wide from 0 give a widget 1048576 wide; taking that geometry back would
        // shrink the bounds, so only a geometry that differs from the spans counts as set from
        // outside.
        const QRect g = geometry();
        const Span xs = visibleSpan(m_left, m_width);
        const Span ys = visibleSpan(m_top, m_height);
        if (g.x() != xs.begin || g.y() != ys.begin || g.width() != xs.end - xs.begin
            || g.height() != ys.end - ys.begin)
            takeBoundsFromGeometry();
    }
    return QWidget::event(event);
}

// With m_left at -2000000 the widget starts at -1048576, so its pixel 10 is the shape's 951434. A
// drag can leave the widget, hence the 64-bit sum.
int TShape::shapeX(int widgetX) const
{
    return platform::saturateToInt32(std::int64_t(widgetX) + x() - m_left);
}

int TShape::shapeY(int widgetY) const
{
    return platform::saturateToInt32(std::int64_t(widgetY) + y() - m_top);
}

void TShape::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The shape's rectangle in widget coordinates, 64 bits wide.
    const std::int64_t left = std::int64_t(m_left) - x();
    const std::int64_t top = std::int64_t(m_top) - y();
    const std::int64_t right = left + m_width;
    const std::int64_t bottom = top + m_height;
    const QRect area = event->rect().intersected(rect());
    const int pen = m_penStyle == psClear ? 0 : m_penWidth;

    // A pen at least half as wide as the shape leaves this empty, and the outline then covers the
    // whole bounds.
    const QRect inside = clipped(left + pen, top + pen, right - pen, bottom - pen, area);
    if (m_brushStyle == bsSolid && !inside.isEmpty())
        painter.fillRect(inside, m_brushColor);
    if (pen == 0)
        return;

    // Set after the inside is filled, so the pen mode never affects that fill.
    if (m_penMode == pmNotXor)
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // The outline band lies within the bounds. Its rectangles must not overlap: a not-xor pen
    // painting a pixel twice would restore it.
    const QRect reach = area.adjusted(-1, -1, 1, 1);
    // QRegion holds disjoint rectangles. For 65 x 65 and a pen of 1 they cover rows 0 and 64, and
    // columns 0 and 64 between them.
    const QRegion band
        = QRegion(clipped(left, top, right, bottom, reach))
              .subtracted(QRegion(clipped(left + pen, top + pen, right - pen, bottom - pen, reach)))
              .intersected(area);
    if (m_penStyle == psSolid) {
        for (const QRect &r : band)
            painter.fillRect(r, m_penColor);
        return;
    }
    // Dotted: every other pixel along the outline, counted from the shape's corner; the gaps
    // take the brush colour. A copying pen in opaque colours fills each band rectangle with a
    // two-by-two tile of the dots and gaps at once, aligned with the corner.
    const bool opaque
        = m_penColor.alpha() == 255 && (m_brushStyle == bsClear || m_brushColor.alpha() == 255);
    if (m_penMode == pmCopy && opaque) {
        // setPixel() stores the value as given, and a premultiplied colour equals the plain one
        // only when opaque.
        QImage tile(2, 2, QImage::Format_ARGB32_Premultiplied);
        const QRgb dot = m_penColor.rgba();
        const QRgb gap = m_brushStyle == bsSolid ? m_brushColor.rgba() : 0u; // clear: beneath
        tile.setPixel(0, 0, dot);
        tile.setPixel(1, 1, dot);
        tile.setPixel(1, 0, gap);
        tile.setPixel(0, 1, gap);
        // A dot falls where x + y is even, so one horizontal shift covers both offsets: left -3
        // and top 0 give origin 1.
        painter.setBrushOrigin(int((left + top) & 1), 0);
        const QBrush dots(tile);
        for (const QRect &r : band)
            painter.fillRect(r, dots);
        return;
    }
    for (const QRect &r : band) {
        for (int py = r.top(); py <= r.bottom(); ++py) {
            for (int px = r.left(); px <= r.right(); ++px) {
                const bool on = ((std::int64_t(px) - left + std::int64_t(py) - top) & 1) == 0;
                if (on)
                    painter.fillRect(px, py, 1, 1, m_penColor);
                else if (m_brushStyle == bsSolid)
                    painter.fillRect(px, py, 1, 1, m_brushColor);
            }
        }
    }
}

// QWidget's double-click handler calls this one, so a second press also arrives here, marked in
// the shift state.
void TShape::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit OnMouseDown(this, event->button(), ui::shiftStateOf(*event), shapeX(p.x()), shapeY(p.y()));
}

void TShape::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit OnMouseMove(this, ui::shiftStateOf(*event), shapeX(p.x()), shapeY(p.y()));
}

// The released button is no longer among the shift state's buttons, so it is passed separately.
void TShape::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit OnMouseUp(this, event->button(), ui::shiftStateOf(*event), shapeX(p.x()), shapeY(p.y()));
}
