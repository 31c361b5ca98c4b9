// Loaded into a program by the start-up benchmark (LD_PRELOAD), never linked into one: it ends
// the program once its first frame has reached the X server. At the first paint of a top-level
// widget it waits for the paint and its flush to finish, makes a round trip to the server (so
// that the server has taken the frame), writes the monotonic clock in nanoseconds to the file
// descriptor named by TOVRIK_FIRST_PAINT_FD and exits at once. Without that variable it does
// nothing at all.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

int reportFd()
{
    const char *fd = std::getenv("TOVRIK_FIRST_PAINT_FD");
    return fd && *fd ? std::atoi(fd) : -1;
}

void reportAndExit()
{
    if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t *connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%lld\n",
                                (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    if (::write(reportFd(), text, std::size_t(n)) != n)
        ::_exit(3);
    ::_exit(0);
}

class FirstPaint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            m_seen = true;
            // Runs after the paint of the whole window and its flush.
            QMetaObject::invokeMethod(qApp, &reportAndExit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

void watchFirstPaint()
{
    if (reportFd() < 0)
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)
