#include "first_paint.h"

#include "app/tform1.h"
#include "ui/application.h"

#include <QApplication>

// The editor's start-up as main.cpp does it, ending at the window's first paint.
int main(int, char **argv)
{
    ui::Application::prepareProcess();
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    ui::Application::applyStyle();
    ui::Application::instance().setTitle(QStringLiteral("Tovrik Toolbar Editor"));
    TForm1 Form1;
    QuitAtFirstPaint quit(&Form1);
    Form1.show();
    QApplication::exec();
    return 0;
}
