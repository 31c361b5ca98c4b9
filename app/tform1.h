#pragma once

#include "ui_Form1.h"

#include "keymap/keymap.h"
#include "keymap/toolbarfile.h"
#include "ui/shiftstate.h"

#include <QWidget>

#include <cstdint>

// The editor's buffers. They exist before the window, start all zero and last for the run.
extern keymap::KeyMapCells KeyMap;
extern keymap::ToolbarPixelBuffer ToolbarPixels;
extern bool DragActive;
extern std::int32_t DragStartX;
extern std::int32_t DragStartY;

// The main window. Its controls come from Form1.ui under their own names; each handler reads
// its controls, calls into keymap/ and platform/, and writes its controls back. Failures leave
// the handlers as exceptions, which the application object's boundary reports.
class TForm1 : public QWidget, public Ui::Form1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    void Image1MouseMove(QObject *Sender, ui::ShiftState Shift, int X, int Y);
    void ShapeMouseDown(QObject *Sender, Qt::MouseButton Button, ui::ShiftState Shift, int X,
                        int Y);
    void ShapeMouseMove(QObject *Sender, ui::ShiftState Shift, int X, int Y);
    void ShapeMouseUp(QObject *Sender, Qt::MouseButton Button, ui::ShiftState Shift, int X, int Y);
    void Edit1Change(QObject *Sender);
    void Edit2Change(QObject *Sender);
    void SBtnUpClick(QObject *Sender);
    void SBtnDownClick(QObject *Sender);
    void SBtnLeftClick(QObject *Sender);
    void SBtnRightClick(QObject *Sender);
    void FBtnUpClick(QObject *Sender);
    void FbtnDownClick(QObject *Sender);
    void FBtnleftClick(QObject *Sender);
    void FBtnRightClick(QObject *Sender);
    void SzBtnUpClick(QObject *Sender);
    void SzBtnDownClick(QObject *Sender);
    void SzBtnLeftClick(QObject *Sender);
    void SzBtnRightClick(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);
    void Button3Click(QObject *Sender);
    void Button4Click(QObject *Sender);
    void Button5Click(QObject *Sender);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();
    void bindEvents();
    // The key code of the selected item of KeyList, -1 when none is selected.
    int selectedKey() const;
};
