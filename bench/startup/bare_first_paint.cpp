#include "first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

// The yardstick: a bare Qt window of the editor's size, ending at its first paint. With
// "--text" it also shows one line of text, which is what makes Qt load its font database.
int main(int argc, char **argv)
{
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tovrik Port KBD Toolbar Editor"));
    window.setFixedSize(636, 285);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        new QLabel(QStringLiteral("None"), &window);
    QuitAtFirstPaint quit(&window);
    window.show();
    QApplication::exec();
    return 0;
}
