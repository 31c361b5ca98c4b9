#pragma once

#include "controls/maskregion.h"
#include "platform/bitmap.h"

#include <QWidget>

#include <cstdint>

class QMouseEvent;

// A push button drawn wholly from bitmaps: an up image, a down image while a mouse button is
// held on it and a mouse-over image while the pointer is over it, each at the top-left corner
// at its own size. A one-bit mask gives it its shape: outside the shape it is neither drawn nor
// clickable. It can also act as its window's minimise or close button, or as a drag handle
// that moves the window.
//
// The bitmap properties hand out the owned bitmaps themselves; writing into one goes past the
// setters (no resize, no new region). A form that dresses its buttons this way gets the region
// built from whatever mask the button holds at its first paint.
class TKestGraphicButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TSysCommand SysCommand READ SysCommand WRITE SetSysCommand)
    Q_PROPERTY(bool Designing READ Designing WRITE SetDesigning DESIGNABLE false STORED false)

public:
    // What a click or press does to the parent window, stored in one byte.
    enum TSysCommand : std::uint8_t { scNone = 0, scMinimize = 1, scClose = 2, scMove = 3 };
    Q_ENUM(TSysCommand)

    explicit TKestGraphicButton(QWidget *parent = nullptr);
    ~TKestGraphicButton() override;

    platform::TBitmap &ButtonUp() { return m_up; }
    platform::TBitmap &ButtonDown() { return m_down; }
    platform::TBitmap &ButtonMouseOver() { return m_mouseOver; }
    platform::TBitmap &ButtonMask() { return m_mask; }
    const platform::TBitmap &ButtonUp() const { return m_up; }
    const platform::TBitmap &ButtonDown() const { return m_down; }
    const platform::TBitmap &ButtonMouseOver() const { return m_mouseOver; }
    const platform::TBitmap &ButtonMask() const { return m_mask; }

    // Image setters: copy the bitmap in (null empties the image and keeps the size), size the
    // control to a non-null bitmap, even to 0 x 0 for an empty one, and repaint.
    void SetButtonUp(const platform::TBitmap *value) { setImage(m_up, value); }
    void SetButtonDown(const platform::TBitmap *value) { setImage(m_down, value); }
    void SetButtonMouseOver(const platform::TBitmap *value) { setImage(m_mouseOver, value); }
    // Mask setter: null takes the shape away; a one-bit bitmap sizes the control and becomes
    // its shape; anything else (another pixel format, an empty bitmap) leaves the mask empty
    // and the size and shape as they were. Setting or taking away the shape needs the parent
    // window: for null or a one-bit mask on a control without a parent it throws
    // platform::NoParentWindow, after copying (and, for a one-bit mask, resizing).
    void SetButtonMask(const platform::TBitmap *value);

    TSysCommand SysCommand() const { return m_sysCommand; }
    void SetSysCommand(TSysCommand command) { m_sysCommand = command; }

    // Sets the window's shape from the mask, or takes the shape away when the mask is empty or
    // not one-bit. Throws platform::NoParentWindow (with the object name) when the control has
    // no parent window.
    void ApplyMaskRegion();

    bool RegionPending() const { return m_regionPending; }
    bool Pressed() const { return m_pressed; }
    bool MouseInside() const { return m_mouseInside; }

    // A form designer hosting the control turns this on: the control then also shows a dotted
    // outline of its bounds, so that an image-less button can be found and picked.
    void SetDesigning(bool designing);
    bool Designing() const { return m_designing; }

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    enum class Face { Up, Down, MouseOver };

    void setImage(platform::TBitmap &target, const platform::TBitmap *value);
    void applyRegion();
    bool insideShape(QPoint pos) const;

    void Click();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void MouseEntered();
    void MouseLeft();
    void sendMoveCommand();
    bool pressBelongsToMove(const QMouseEvent *event);

    const platform::TBitmap &faceBitmap(Face face) const;
    void drawNow(Face face);

    platform::TBitmap m_up;
    platform::TBitmap m_down;
    platform::TBitmap m_mouseOver;
    platform::TBitmap m_mask;
    bool m_regionPending = true;
    bool m_pressed = false;
    bool m_mouseInside = false;
    TSysCommand m_sysCommand = scNone;
    bool m_designing = false;

    // What is on screen, and whether the paint under way is one of ours (a mouse handler
    // drawing at once) rather than the system asking for the control's normal look.
    Face m_onScreen = Face::Up;
    bool m_drawingNow = false;
    // Mouse routing that Qt does differently (see the .cpp).
    bool m_leftReleaseClicks = true;
    bool m_pressSwallowed = false;
};
