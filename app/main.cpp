#include "startup.h"
#include "tform1.h"

#include "ui/application.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>

namespace {

// Gives the program its icon once the main window has painted its first frame: the frame does
// not need it, and reading it would only delay the frame. The window stays the same window; it
// takes the icon as soon as the frame is out.
class IconAfterFirstPaint : public QObject
{
public:
    explicit IconAfterFirstPaint(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint) {
            m_window->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [] {
                    QIcon icon;
                    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
                        icon.addFile(
                            QStringLiteral(":/icons/tovrik-toolbar-editor-%1.png").arg(size),
                            QSize(size, size));
                    QApplication::setWindowIcon(icon);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

// The editor takes no arguments: Qt is not shown the command line either.
int main(int, char **argv)
{
    ui::Application::prepareProcess();
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication qtApplication(qtArgc, qtArgv);
    setUpEditorApplication();

    TForm1 Form1;
    IconAfterFirstPaint icon(&Form1);
    Form1.show();
    QApplication::exec();
    return 0;
}
