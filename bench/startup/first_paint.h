#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// Ends the program once `window` has painted for the first time: the start-up benchmark
// measures a whole process from its start to its first paint.
class QuitAtFirstPaint : public QObject
{
public:
    explicit QuitAtFirstPaint(QObject *window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // After the paint has been delivered and the frame flushed.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_painted = false;
};
