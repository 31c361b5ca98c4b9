/*
 * Describes one widget class to Qt Designer through fixed strings and builds its live instances;
 * the only state is a flag that initialize sets and isInitialized reports, and createWidget does
 * not depend on it.
 */
#include "kestgraphicbuttonplugin.h"

#include "controls/kestgraphicbutton.h"

#include <QIcon>

TKestGraphicButtonPlugin::TKestGraphicButtonPlugin(QObject *parent)
    : QObject(parent)
{ }

QString TKestGraphicButtonPlugin::name() const
{
    // Must equal the C++ class name and the class attribute in domXml, because Designer matches
    // widgets in forms by this string.
    return QStringLiteral("TKestGraphicButton");
}

QString TKestGraphicButtonPlugin::group() const
{
    return QStringLiteral("Tovrik");
}

QString TKestGraphicButtonPlugin::toolTip() const
{
    return QStringLiteral("Graphic button shaped by a one-bit mask");
}

QString TKestGraphicButtonPlugin::whatsThis() const
{
    return QStringLiteral("A push button drawn from up, down and mouse-over bitmaps, clickable "
                          "only inside the shape of its mask; it can also minimise, close or "
                          "move its window.");
}

QString TKestGraphicButtonPlugin::includeFile() const
{
    // Ends up as an include in code generated from forms, so it has to resolve on the include path
    // of the code using them.
    return QStringLiteral("controls/kestgraphicbutton.h");
}

QIcon TKestGraphicButtonPlugin::icon() const
{
    return QIcon(QStringLiteral(":/TKESTGRAPHICBUTTON"));
}

bool TKestGraphicButtonPlugin::isContainer() const
{
    return false;
}

QWidget *TKestGraphicButtonPlugin::createWidget(QWidget *parent)
{
    auto *button = new TKestGraphicButton(parent);
    // Switches on the outline drawn by paintEvent, without which a button with no bitmaps would
    // show only its background.
    button->SetDesigning(true);
    return button;
}

bool TKestGraphicButtonPlugin::isInitialized() const
{
    return m_initialized;
}

void TKestGraphicButtonPlugin::initialize(QDesignerFormEditorInterface *)
{
    m_initialized = true;
}

QString TKestGraphicButtonPlugin::domXml() const
{
    // The 48 by 48 geometry repeats the size the button's constructor sets.
    return QStringLiteral(R"(<ui language="c++">
 <widget class="TKestGraphicButton" name="kestGraphicButton">
  <property name="geometry">
   <rect><x>0</x><y>0</y><width>48</width><height>48</height></rect>
  </property>
 </widget>
</ui>
)");
}
