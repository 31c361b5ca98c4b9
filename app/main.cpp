#include "tform1.h"

#include "ui/application.h"

#include <QApplication>

// The editor takes no arguments: Qt is not shown the command line either.
int main(int, char **argv)
{
    ui::Application::prepareProcess();
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    qtApplication.setWindowIcon(QIcon(QStringLiteral(":/tovrik-toolbar-editor.png")));
    ui::Application::applyStyle();
    ui::Application::instance().setTitle(QStringLiteral("Tovrik Toolbar Editor"));

    TForm1 Form1;
    Form1.show();
    QApplication::exec();
    return 0;
}
