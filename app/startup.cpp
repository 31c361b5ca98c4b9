#include "startup.h"

#include "ui/application.h"
#include "ui/fontfamilies.h"

#include <QApplication>
#include <QFont>

void setUpEditorApplication()
{
    ui::Application::applyStyle();
    ui::Application::snapPointerToPixels();
    ui::Application::instance().setTitle(QStringLiteral("Tovrik Toolbar Editor"));
    // The window's font ("MS Sans Serif", 11 pixels, in the family that draws it) is every
    // widget's from the start, so that no widget lays out text in Qt's default font before the
    // window's font reaches it.
    QFont windowFont(ui::drawnFamily(QStringLiteral("MS Sans Serif")));
    windowFont.setStyleHint(QFont::SansSerif);
    windowFont.setPixelSize(11);
    QApplication::setFont(windowFont);
}
