/*
 * Once installed, the factory answers Qt's request for a graphic button's accessible interface,
 * whose press action runs the button's own Click.
 */
#include "kestgraphicbuttonaccessible.h"

#include "kestgraphicbutton.h"

namespace {

QAccessibleInterface *graphicButtonFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TKestGraphicButton") && object && object->isWidgetType())
        return new KestGraphicButtonAccessible(static_cast<TKestGraphicButton *>(object));
    // Null tells Qt that this factory does not handle the class, so it tries elsewhere.
    return nullptr;
}

} // namespace

KestGraphicButtonAccessible::KestGraphicButtonAccessible(TKestGraphicButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{ }

QStringList KestGraphicButtonAccessible::actionNames() const
{
    return {pressAction()};
}

void KestGraphicButtonAccessible::doAction(const QString &actionName)
{
    // Click returns false when a handler destroyed the button, so nothing may touch the widget
    // after this call.
    if (actionName == pressAction() && widget()->isEnabled())
        static_cast<TKestGraphicButton *>(widget())->Click();
}

QStringList KestGraphicButtonAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

void KestGraphicButtonAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(graphicButtonFactory);
        return true;
    }();
    (void)installed;
}
