#include "kestgraphicbutton.h"

#include "kestgraphicbuttonaccessible.h"

#include "platform/errors.h"
#include "ui/bitmapimage.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QResource>
#include <QWindow>

#include <exception>
#include <map>

namespace {

bool isOneBit(const image::TBitmap &bitmap)
{
    return bitmap.Width() > 0 && bitmap.BitsPerPixel() == 1;
}

// Decodes `data` as a bitmap; false when it is not one.
bool decodeBitmap(const QByteArray &data, image::TBitmap &bitmap)
{
    try {
        bitmap.LoadFromMemory(reinterpret_cast<const std::uint8_t *>(data.constData()),
                              std::size_t(data.size()));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Reads the file at `path` as a bitmap; false when it cannot be read as one.
bool readBitmap(const QString &path, image::TBitmap &bitmap)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && decodeBitmap(file.readAll(), bitmap);
}

} // namespace

// A bitmap stored as a Qt resource, read and decoded once, and the image it is drawn as,
// converted at its first paint: what a resource path names stays the same while the program
// runs, and the buttons of a window mostly share their artwork (the editor's twelve arrow
// buttons show nine images between them). A file on disk may change, so it is read at every
// load and drawn from the button's own bitmap.
struct TKestGraphicButton::Artwork
{
    image::TBitmap bitmap;
    mutable QImage image;

    const QImage &drawn() const
    {
        if (image.isNull())
            image = ui::toQImage(bitmap);
        return image;
    }

    // The artwork of the resource at `path`, read on first asking; null when it cannot be read
    // as a bitmap. It lasts for the run, where every button can point to it.
    static const Artwork *stored(const QString &path)
    {
        static std::map<QString, Artwork> decoded;
        const auto known = decoded.find(path);
        if (known != decoded.end())
            return &known->second;
        const QResource resource(path);
        Artwork artwork;
        if (!resource.isValid() || !decodeBitmap(resource.uncompressedData(), artwork.bitmap))
            return nullptr;
        return &decoded.emplace(path, std::move(artwork)).first->second;
    }
};

TKestGraphicButton::TKestGraphicButton(QWidget *parent)
    : QWidget(parent)
{
    KestGraphicButtonAccessible::install();
    // Every move over the button is reported, as for any control, not only drags.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    resize(48, 48);
}

TKestGraphicButton::~TKestGraphicButton() = default;

void TKestGraphicButton::setImage(image::TBitmap &target, QString &source,
                                  const image::TBitmap *value)
{
    target = value ? *value : image::TBitmap();
    source.clear();
    if (value)
        resize(value->Width(), value->Height());
    update();
}

const TKestGraphicButton::Artwork *
TKestGraphicButton::loadStored(image::TBitmap &target, QString &source, const QString &path)
{
    source = path;
    target = image::TBitmap();
    if (path.isEmpty())
        return nullptr;
    const Artwork *artwork = nullptr;
    bool loaded = false;
    if (path.startsWith(QLatin1Char(':'))) {
        artwork = Artwork::stored(path);
        if (artwork) {
            target = artwork->bitmap;
            loaded = true;
        }
    } else {
        loaded = readBitmap(path, target);
        if (!loaded)
            target = image::TBitmap();
    }
    if (!loaded)
        qWarning("%s %s: cannot read the bitmap %s", metaObject()->className(),
                 qPrintable(objectName()), qPrintable(path));
    update();
    return artwork;
}

void TKestGraphicButton::LoadButtonMask(const QString &source)
{
    loadStored(m_mask, m_maskSource, source);
    applyRegion();
}

void TKestGraphicButton::SetButtonMask(const image::TBitmap *value)
{
    m_mask = value ? *value : image::TBitmap();
    m_maskSource.clear();
    if (!value) {
        if (!parentWidget())
            throw platform::NoParentWindow(objectName().toStdString());
        clearMask();
        m_regionPending = false;
    } else if (isOneBit(m_mask)) {
        resize(value->Width(), value->Height());
        ApplyMaskRegion();
    } else {
        m_mask = image::TBitmap();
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
    m_regionPending = false;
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

const image::TBitmap &TKestGraphicButton::faceBitmap(Face face) const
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

QImage TKestGraphicButton::faceImage(Face face) const
{
    const Artwork *stored = face == Face::Down ? m_downStored
        : face == Face::MouseOver              ? m_mouseOverStored
                                               : m_upStored;
    if (stored)
        return stored->drawn();
    const image::TBitmap &bitmap = faceBitmap(face);
    return bitmap.Empty() ? QImage() : ui::toQImage(bitmap);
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
            // A mask written through the accessor, never applied. A lone top-level button has
            // no parent window to raise about; it is its own window.
            applyRegion();
            // This paint was clipped before the shape existed; keep the cut-away part clean.
            if (!mask().isEmpty())
                painter.setClipRegion(mask());
        }
        m_onScreen = Face::Up;
    }
    // The image, opaque, at the corner; the control's colour, which it takes from its parent,
    // wherever it does not cover.
    const QImage image = faceImage(m_onScreen);
    const QBrush colour = palette().window();
    for (const QRect &uncovered : QRegion(rect()).subtracted(QRegion(image.rect())))
        painter.fillRect(uncovered, colour);
    if (!image.isNull())
        painter.drawImage(0, 0, image);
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

// A handler bound to any of the button's events may destroy the button. Every emit is
// therefore the last use of the button unless a guard shows it is still there.

bool TKestGraphicButton::MouseEntered()
{
    m_mouseInside = true;
    if (!m_pressed)
        drawNow(m_mouseOver.Empty() ? Face::Up : Face::MouseOver);
    else if (!m_down.Empty())
        drawNow(Face::Down);
    else if (!m_mouseOver.Empty())
        drawNow(Face::MouseOver);
    const QPointer<TKestGraphicButton> alive(this);
    emit OnMouseEnter(this);
    return alive;
}

bool TKestGraphicButton::MouseLeft()
{
    m_mouseInside = false;
    drawNow(Face::Up);
    const QPointer<TKestGraphicButton> alive(this);
    emit OnMouseLeave(this);
    return alive;
}

bool TKestGraphicButton::MouseDown(const QMouseEvent &event)
{
    m_pressed = true;
    drawNow(Face::Down);
    if (m_sysCommand == scMove)
        sendMoveCommand(event.globalPosition().toPoint());
    const QPoint pos = event.position().toPoint();
    const QPointer<TKestGraphicButton> alive(this);
    emit OnMouseDown(this, event.button(), ui::shiftStateOf(event), pos.x(), pos.y());
    return alive;
}

bool TKestGraphicButton::MouseUp(const QMouseEvent &event)
{
    m_pressed = false;
    drawNow(m_mouseInside && !m_mouseOver.Empty() ? Face::MouseOver : Face::Up);
    const QPoint pos = event.position().toPoint();
    const QPointer<TKestGraphicButton> alive(this);
    emit OnMouseUp(this, event.button(), ui::shiftStateOf(event), pos.x(), pos.y());
    return alive;
}

bool TKestGraphicButton::Click()
{
    const QPointer<TKestGraphicButton> alive(this);
    if (QWidget *parent = parentWidget()) {
        if (m_sysCommand == scMinimize)
            parent->window()->showMinimized();
        else if (m_sysCommand == scClose)
            parent->window()->close();
    }
    if (!alive)
        return false;
    emit OnClick(this);
    return alive;
}

// The window system moves the parent window with the pointer, as when its caption is dragged.
// The rest of this press belongs to that move: the button ignores the moves and the release
// that may still reach it, so a drag handle never clicks. Where the window system offers no
// such move (no window manager, say), the button moves the window itself, keeping the pointer
// where it took hold of the window, until the release.
void TKestGraphicButton::sendMoveCommand(QPoint globalPos)
{
    m_move = Move::System;
    if (QWidget *parent = parentWidget()) {
        QWidget *window = parent->window();
        QWindow *handle = window->windowHandle();
        if (!handle || !handle->startSystemMove()) {
            m_move = Move::Own;
            m_moveOffset = globalPos - window->pos();
        }
    }
    m_pressed = false;
    drawNow(m_mouseOver.Empty() ? Face::Up : Face::MouseOver);
}

// Mouse routing. Qt grabs the mouse for the widget under the first press of any button until
// every button is up, and holds enter and leave back while it does. The button behaves as a
// control that captures the mouse for a left press on it only:
// - enter and leave follow the pointer across the button's shape also while a button is held
//   (worked out from the moves the grab brings);
// - a press that reaches the button outside its shape came through the grab of a button held
//   on it; unless a left press on the button holds the mouse, that press and its release are
//   not the button's: a left press elsewhere never clicks it;
// - while no left press of its own is held, moves and releases outside the shape are not the
//   button's: they raise nothing, so such a release leaves the button pressed;
// - a left release clicks when it lands inside the button's rectangle, shape or not;
// - the second press of a double click raises OnDblClick before the press, and its release
//   does not click.

// A press with no other button held starts afresh, even if the window system kept the release
// that ended a window move; so does the quick second press of a double click.
bool TKestGraphicButton::pressBelongsToMove(const QMouseEvent *event)
{
    if (event->buttons() == event->button())
        m_move = Move::None;
    return m_move != Move::None;
}

void TKestGraphicButton::press(QMouseEvent *event)
{
    if (pressBelongsToMove(event))
        return;
    if (!m_leftCaptured && !insideShape(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton) {
        m_leftCaptured = true;
        m_leftReleaseClicks = event->type() != QEvent::MouseButtonDblClick;
        if (!m_leftReleaseClicks) {
            const QPointer<TKestGraphicButton> alive(this);
            emit OnDblClick(this);
            if (!alive)
                return;
        }
    }
    MouseDown(*event);
}

void TKestGraphicButton::mousePressEvent(QMouseEvent *event)
{
    press(event);
}

void TKestGraphicButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event);
}

void TKestGraphicButton::mouseMoveEvent(QMouseEvent *event)
{
    // A release that never reached the button (taken by the window system, a popup or a
    // dialog) ends what its press started.
    if (event->buttons() == Qt::NoButton) {
        m_move = Move::None;
        m_leftCaptured = false;
    }
    if (m_move == Move::Own) {
        if (QWidget *parent = parentWidget())
            parent->window()->move(event->globalPosition().toPoint() - m_moveOffset);
        return;
    }
    if (m_move == Move::System)
        return;
    const QPoint pos = event->position().toPoint();
    const bool inside = insideShape(pos);
    if (inside != m_mouseInside && !(inside ? MouseEntered() : MouseLeft()))
        return;
    if (m_leftCaptured || inside)
        emit OnMouseMove(this, ui::shiftStateOf(*event), pos.x(), pos.y());
}

void TKestGraphicButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_move != Move::None) {
        if (event->buttons() == Qt::NoButton)
            m_move = Move::None;
        return;
    }
    const QPoint pos = event->position().toPoint();
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton) {
        if (!m_leftCaptured)
            return;
        m_leftCaptured = false;
        if (m_leftReleaseClicks && rect().contains(pos) && !Click())
            return;
        MouseUp(*event);
    } else if (m_leftCaptured || insideShape(pos)) {
        if (!MouseUp(*event))
            return;
        if (button == Qt::RightButton && m_popupMenu)
            m_popupMenu->popup(event->globalPosition().toPoint());
    }
}

// The popup menu follows the right button's release on the button (above), whatever the
// platform's moment for context menus is.
void TKestGraphicButton::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Mouse && m_popupMenu)
        event->accept();
    else
        event->ignore();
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
