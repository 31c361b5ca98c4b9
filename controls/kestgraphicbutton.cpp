#include "kestgraphicbutton.h"

#include "platform/errors.h"
#include "ui/bitmapimage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWindow>

namespace {

bool isOneBit(const platform::TBitmap &bitmap)
{
    return bitmap.Width() > 0 && bitmap.BitsPerPixel() == 1;
}

} // namespace

TKestGraphicButton::TKestGraphicButton(QWidget *parent)
    : QWidget(parent)
{
    // Every move over the button is reported, as for any control, not only drags.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    resize(48, 48);
}

TKestGraphicButton::~TKestGraphicButton() = default;

void TKestGraphicButton::setImage(platform::TBitmap &target, const platform::TBitmap *value)
{
    target = value ? *value : platform::TBitmap();
    if (value)
        resize(value->Width(), value->Height());
    update();
}

void TKestGraphicButton::SetButtonMask(const platform::TBitmap *value)
{
    m_mask = value ? *value : platform::TBitmap();
    if (!value) {
        if (!parentWidget())
            throw platform::NoParentWindow(objectName().toStdString());
        clearMask();
    } else if (isOneBit(m_mask)) {
        resize(value->Width(), value->Height());
        ApplyMaskRegion();
    } else {
        m_mask = platform::TBitmap();
    }
    update();
}

void TKestGraphicButton::ApplyMaskRegion()
{
    // The shape belongs to the window the button lives in; a button standing alone has none.
    if (!parentWidget())
        throw platform::NoParentWindow(objectName().toStdString());
    applyRegion();
}

void TKestGraphicButton::applyRegion()
{
    if (!isOneBit(m_mask)) {
        clearMask();
        return;
    }
    const QRegion region = RegionFromMask(m_mask);
    // Qt reads an empty mask as "no mask". A mask with nothing left must still hide the whole
    // button and take no input, so it becomes a region that lies wholly outside the button.
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

bool TKestGraphicButton::insideShape(QPoint pos) const
{
    const QRegion shape = mask();
    return rect().contains(pos) && (shape.isEmpty() || shape.contains(pos));
}

void TKestGraphicButton::SetDesigning(bool designing)
{
    m_designing = designing;
    update();
}

const platform::TBitmap &TKestGraphicButton::faceBitmap(Face face) const
{
    switch (face) {
    case Face::Down:
        return m_down;
    case Face::MouseOver:
        return m_mouseOver;
    case Face::Up:
        break;
    }
    return m_up;
}

// The mouse handlers show an image at once, not at the next paint. Qt only paints inside a
// paint event, so the handler notes the image and has the paint run now; a paint the system
// asks for on its own always shows the up image.
void TKestGraphicButton::drawNow(Face face)
{
    if (faceBitmap(face).Empty())
        return;
    m_onScreen = face;
    m_drawingNow = true;
    repaint();
    m_drawingNow = false;
}

void TKestGraphicButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_drawingNow) {
        if (m_regionPending) {
            m_regionPending = false;
            // A lone top-level button has no parent window to raise about; it is its own window.
            applyRegion();
            // This paint was clipped before the shape existed; keep the cut-away part clean.
            if (!mask().isEmpty())
                painter.setClipRegion(mask());
        }
        m_onScreen = Face::Up;
    }
    const platform::TBitmap &image = faceBitmap(m_onScreen);
    if (!image.Empty())
        painter.drawImage(0, 0, ui::toQImage(image));
    if (m_designing && !m_drawingNow) {
        QPen dotted(Qt::black);
        dotted.setDashPattern({1, 1});
        dotted.setDashOffset(1);
        dotted.setCosmetic(true);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void TKestGraphicButton::MouseEntered()
{
    m_mouseInside = true;
    if (!m_pressed)
        drawNow(m_mouseOver.Empty() ? Face::Up : Face::MouseOver);
    else if (!m_down.Empty())
        drawNow(Face::Down);
    else if (!m_mouseOver.Empty())
        drawNow(Face::MouseOver);
    emit OnMouseEnter();
}

void TKestGraphicButton::MouseLeft()
{
    m_mouseInside = false;
    drawNow(Face::Up);
    emit OnMouseLeave();
}

void TKestGraphicButton::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    m_pressed = true;
    drawNow(Face::Down);
    if (m_sysCommand == scMove)
        sendMoveCommand();
    emit OnMouseDown(button, shift, pos.x(), pos.y());
}

void TKestGraphicButton::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos)
{
    m_pressed = false;
    drawNow(m_mouseInside && !m_mouseOver.Empty() ? Face::MouseOver : Face::Up);
    emit OnMouseUp(button, shift, pos.x(), pos.y());
}

void TKestGraphicButton::Click()
{
    if (QWidget *parent = parentWidget()) {
        if (m_sysCommand == scMinimize)
            parent->window()->showMinimized();
        else if (m_sysCommand == scClose)
            parent->window()->close();
    }
    emit OnClick();
}

// The window system moves the parent window with the pointer, as when its caption is dragged.
// The rest of this press belongs to that move: the button lets the mouse go and ignores the
// moves and the release that may still reach it, so a drag handle never clicks.
void TKestGraphicButton::sendMoveCommand()
{
    m_pressSwallowed = true;
    if (QWidget *parent = parentWidget()) {
        if (QWindow *handle = parent->window()->windowHandle())
            handle->startSystemMove();
    }
    m_pressed = false;
    drawNow(m_mouseOver.Empty() ? Face::Up : Face::MouseOver);
}

// Mouse routing. Qt grabs the mouse for the widget under the first press of any button until
// every button is up, and holds enter and leave back while it does. The button behaves as a
// control that captures the mouse for the left button only:
// - enter and leave follow the pointer across the button's shape also while a button is held
//   (worked out from the moves the grab brings);
// - while only the right or middle button is held, moves and releases outside the shape are
//   not the button's: they raise nothing, so such a release leaves the button pressed;
// - a left release clicks when it lands inside the button's rectangle, shape or not;
// - the second press of a double click raises OnDblClick before the press, and its release
//   does not click.

// A press with no other button held starts afresh, even if the window system kept the release
// that ended a window move; so does the quick second press of a double click.
bool TKestGraphicButton::pressBelongsToMove(const QMouseEvent *event)
{
    if (event->buttons() == event->button())
        m_pressSwallowed = false;
    return m_pressSwallowed;
}

void TKestGraphicButton::mousePressEvent(QMouseEvent *event)
{
    if (pressBelongsToMove(event))
        return;
    if (event->button() == Qt::LeftButton)
        m_leftReleaseClicks = true;
    MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TKestGraphicButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (pressBelongsToMove(event))
        return;
    if (event->button() == Qt::LeftButton) {
        m_leftReleaseClicks = false;
        emit OnDblClick();
    }
    MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TKestGraphicButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressSwallowed)
        return;
    const QPoint pos = event->position().toPoint();
    const bool inside = insideShape(pos);
    if (inside != m_mouseInside) {
        if (inside)
            MouseEntered();
        else
            MouseLeft();
    }
    const bool captured = event->buttons() & Qt::LeftButton;
    if (captured || inside)
        emit OnMouseMove(event->modifiers(), pos.x(), pos.y());
}

void TKestGraphicButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool lastButton = event->buttons() == Qt::NoButton;
    if (m_pressSwallowed) {
        if (lastButton)
            m_pressSwallowed = false;
        return;
    }
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton) {
        const bool clicks = m_leftReleaseClicks;
        m_leftReleaseClicks = true;
        if (clicks && rect().contains(pos))
            Click();
        MouseUp(button, event->modifiers(), pos);
    } else if ((event->buttons() & Qt::LeftButton) || insideShape(pos)) {
        MouseUp(button, event->modifiers(), pos);
    }
}

void TKestGraphicButton::enterEvent(QEnterEvent *)
{
    if (!m_mouseInside)
        MouseEntered();
}

void TKestGraphicButton::leaveEvent(QEvent *)
{
    if (m_mouseInside)
        MouseLeft();
}
