#pragma once

// PLACEHOLDER: the real control replaces this file. Interface that the editor relies on:
// a QWidget subclass, promotable in .ui files, raising OnClick for a click.
#include <QWidget>

class TKestGraphicButton : public QWidget
{
    Q_OBJECT
public:
    explicit TKestGraphicButton(QWidget *parent = nullptr);

signals:
    void OnClick();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
