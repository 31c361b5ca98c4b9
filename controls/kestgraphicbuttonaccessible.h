#pragma once

#include <QAccessibleWidget>

class TKestGraphicButton;

// What assistive technology sees of a graphic button: a push button with the name and
// description the form gives it, whose press action clicks it as a left click would.
class KestGraphicButtonAccessible : public QAccessibleWidget
{
public:
    explicit KestGraphicButtonAccessible(TKestGraphicButton *button);

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

    // Registers the interface with Qt's accessibility once; later calls do nothing.
    static void install();
};
