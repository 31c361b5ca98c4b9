#pragma once

#include "controls/maskregion.h"
#include "image/bitmap.h"
#include "ui/shiftstate.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QMouseEvent;

// A push button drawn wholly from bitmaps: an up image, a down image while a mouse button is
// held on it and a mouse-over image while the pointer is over it, each at the top-left corner
// at its own size, on the parent's colour. A one-bit mask gives it its shape: outside the shape
// it is neither drawn nor clickable. It can also act as its window's minimise or close button,
// or as a drag handle that moves the window.
//
// A form's description names the four bitmaps by where they are stored (the ButtonUp,
// ButtonDown, ButtonMouseOver and ButtonMask properties, a resource path such as
// ":/arrows/arrow-up.bmp"). Reading the description loads each file straight into the owned
// bitmap, as it is stored, a one-bit mask staying one-bit: the setters are not used, so the
// button keeps the box it was placed with; it takes its shape from the mask as the mask is read,
// so that its first paint is already clipped to it. The bitmap accessors hand out the owned
// bitmaps themselves; writing into one goes past the setters and the loads, and a mask written
// so before the first paint gives the button its shape at that paint.
class TKestGraphicButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QMenu *PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(QString ButtonUp READ ButtonUpSource WRITE LoadButtonUp)
    Q_PROPERTY(QString ButtonDown READ ButtonDownSource WRITE LoadButtonDown)
    Q_PROPERTY(QString ButtonMouseOver READ ButtonMouseOverSource WRITE LoadButtonMouseOver)
    Q_PROPERTY(QString ButtonMask READ ButtonMaskSource WRITE LoadButtonMask)
    Q_PROPERTY(TSysCommand SysCommand READ SysCommand WRITE SetSysCommand)
    Q_PROPERTY(bool Designing READ Designing WRITE SetDesigning DESIGNABLE false STORED false)

public:
    // What a click or press does to the parent window, stored in one byte.
    enum TSysCommand : std::uint8_t { scNone = 0, scMinimize = 1, scClose = 2, scMove = 3 };
    Q_ENUM(TSysCommand)

    explicit TKestGraphicButton(QWidget *parent = nullptr);
    ~TKestGraphicButton() override;

    // A face handed out for writing is drawn from the button's own bitmap from then on, no
    // longer from the artwork it was read from.
    image::TBitmap &ButtonUp()
    {
        m_upStored = nullptr;
        return m_up;
    }
    image::TBitmap &ButtonDown()
    {
        m_downStored = nullptr;
        return m_down;
    }
    image::TBitmap &ButtonMouseOver()
    {
        m_mouseOverStored = nullptr;
        return m_mouseOver;
    }
    image::TBitmap &ButtonMask() { return m_mask; }
    const image::TBitmap &ButtonUp() const { return m_up; }
    const image::TBitmap &ButtonDown() const { return m_down; }
    const image::TBitmap &ButtonMouseOver() const { return m_mouseOver; }
    const image::TBitmap &ButtonMask() const { return m_mask; }

    // Image setters: copy the bitmap in (null empties the image and keeps the size), size the
    // control to a non-null bitmap, even to 0 x 0 for an empty one, and repaint.
    void SetButtonUp(const image::TBitmap *value)
    {
        m_upStored = nullptr;
        setImage(m_up, m_upSource, value);
    }
    void SetButtonDown(const image::TBitmap *value)
    {
        m_downStored = nullptr;
        setImage(m_down, m_downSource, value);
    }
    void SetButtonMouseOver(const image::TBitmap *value)
    {
        m_mouseOverStored = nullptr;
        setImage(m_mouseOver, m_mouseOverSource, value);
    }
    // Mask setter: null takes the shape away; a one-bit bitmap sizes the control and becomes
    // its shape; anything else (another pixel format, an empty bitmap) leaves the mask empty
    // and the size and shape as they were. Setting or taking away the shape needs the parent
    // window: for null or a one-bit mask on a control without a parent it throws
    // platform::NoParentWindow, after copying (and, for a one-bit mask, resizing).
    void SetButtonMask(const image::TBitmap *value);

    // The stored bitmaps as a form's description names them: a file or resource path read into
    // the owned bitmap as it stands, with no resize. A mask read so shapes the button at once, a
    // one-bit one to its shape, anything else to no shape, whether or not the button has a parent
    // (a lone top-level button is its own window). A resource (a path from ':') is read and
    // decoded once for every button that names it, a file at every load. An empty path empties
    // the bitmap; a file that cannot be read as a bitmap leaves it empty and is reported as a Qt
    // warning (a form being read has no one to raise to). The setters above give a bitmap that no
    // longer comes from a file: its source reads empty.
    void LoadButtonUp(const QString &source) { m_upStored = loadStored(m_up, m_upSource, source); }
    void LoadButtonDown(const QString &source)
    {
        m_downStored = loadStored(m_down, m_downSource, source);
    }
    void LoadButtonMouseOver(const QString &source)
    {
        m_mouseOverStored = loadStored(m_mouseOver, m_mouseOverSource, source);
    }
    void LoadButtonMask(const QString &source);
    const QString &ButtonUpSource() const { return m_upSource; }
    const QString &ButtonDownSource() const { return m_downSource; }
    const QString &ButtonMouseOverSource() const { return m_mouseOverSource; }
    const QString &ButtonMaskSource() const { return m_maskSource; }

    TSysCommand SysCommand() const { return m_sysCommand; }
    void SetSysCommand(TSysCommand command) { m_sysCommand = command; }

    // Shown where a right-button release on the button leaves the pointer; the button does not
    // own it.
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    // Sets the window's shape from the mask, or takes the shape away when the mask is empty or
    // not one-bit. Throws platform::NoParentWindow (with the object name) when the control has
    // no parent window.
    void ApplyMaskRegion();

    // True until the button's shape is first settled: by the mask setter (null or a one-bit
    // mask), a mask read from its source, ApplyMaskRegion or else the first paint.
    bool RegionPending() const { return m_regionPending; }
    bool Pressed() const { return m_pressed; }
    bool MouseInside() const { return m_mouseInside; }

    // A form designer hosting the control turns this on: the control then also shows a dotted
    // outline of its bounds, so that an image-less button can be found and picked.
    void SetDesigning(bool designing);
    bool Designing() const { return m_designing; }

signals:
    // Every event names the button that raised it; the mouse events also give the buttons
    // held, the modifiers and the double-click mark, and the position in the button's pixels.
    void OnClick(QObject *sender);
    void OnDblClick(QObject *sender);
    void OnMouseDown(QObject *sender, Qt::MouseButton button, ui::ShiftState shift, int x, int y);
    void OnMouseMove(QObject *sender, ui::ShiftState shift, int x, int y);
    void OnMouseUp(QObject *sender, Qt::MouseButton button, ui::ShiftState shift, int x, int y);
    void OnMouseEnter(QObject *sender);
    void OnMouseLeave(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Its press action clicks the button.
    friend class KestGraphicButtonAccessible;

    enum class Face { Up, Down, MouseOver };
    // A bitmap read from a resource, shared by every button that shows it (see the .cpp).
    struct Artwork;
    // Who the rest of a press with the move command belongs to.
    enum class Move { None, System, Own };

    void setImage(image::TBitmap &target, QString &source, const image::TBitmap *value);
    // The artwork the bitmap now is, when it was read from a resource.
    const Artwork *loadStored(image::TBitmap &target, QString &source, const QString &path);
    void applyRegion();
    bool insideShape(QPoint pos) const;

    // Each returns false when a handler it ran destroyed the button: the caller then stops
    // at once and touches nothing of it.
    bool Click();
    bool MouseDown(const QMouseEvent &event);
    bool MouseUp(const QMouseEvent &event);
    bool MouseEntered();
    bool MouseLeft();

    void press(QMouseEvent *event);
    void sendMoveCommand(QPoint globalPos);
    bool pressBelongsToMove(const QMouseEvent *event);

    const image::TBitmap &faceBitmap(Face face) const;
    QImage faceImage(Face face) const;
    void drawNow(Face face);

    image::TBitmap m_up;
    image::TBitmap m_down;
    image::TBitmap m_mouseOver;
    image::TBitmap m_mask;
    // Set while a face is, unchanged, the artwork it was read from: it is drawn from the
    // artwork's image, converted once for all the buttons that show it.
    const Artwork *m_upStored = nullptr;
    const Artwork *m_downStored = nullptr;
    const Artwork *m_mouseOverStored = nullptr;
    bool m_regionPending = true;
    bool m_pressed = false;
    bool m_mouseInside = false;
    TSysCommand m_sysCommand = scNone;
    bool m_designing = false;
    QPointer<QMenu> m_popupMenu;
    QString m_upSource;
    QString m_downSource;
    QString m_mouseOverSource;
    QString m_maskSource;

    // What is on screen, and whether the paint under way is one of ours (a mouse handler
    // drawing at once) rather than the system asking for the control's normal look.
    Face m_onScreen = Face::Up;
    bool m_drawingNow = false;
    // Mouse routing that Qt does differently (see the .cpp).
    bool m_leftCaptured = false;
    bool m_leftReleaseClicks = true;
    Move m_move = Move::None;
    QPoint m_moveOffset; // the pointer's place relative to the moved window's, at the press
};
