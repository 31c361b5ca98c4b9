#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

// The yardsticks: a bare Qt window of the editor's size and caption. With "--text" it also shows
// one line of text, which makes Qt set up its fonts before the first paint, as any window that
// shows text must. The start-up benchmark ends it at its first paint.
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
    window.show();
    QApplication::exec();
    return 0;
}
