#include "application.h"

#include "pixelpointer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

namespace ui {

void QtMessagePresenter::showError(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    // The message as it stands: a typed text or a file name may look like markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtMessagePresenter::showWarning(const QString &caption, const QString &text)
{
    // No parent: Qt centres a parentless dialog on the screen.
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

Application::Application()
    : m_presenter(&m_qtPresenter)
    , m_dialogs(&m_qtDialogs)
{ }

Application &Application::instance()
{
    static Application application;
    return application;
}

void Application::prepareProcess()
{
    // Qt reads QT_SCALE_FACTOR_ROUNDING_POLICY after this and lets it win.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void Application::snapPointerToPixels()
{
    // Owned by the application, so it goes with it.
    if (!qApp->findChild<PixelPointer *>(QString(), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new PixelPointer(qApp));
}

void Application::applyStyle()
{
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
}

void Application::setTitle(const QString &title)
{
    m_title = title;
    // The application name, not the display name: Qt would append a display name to every
    // window caption.
    QApplication::setApplicationName(title);
}

void Application::showError(const QString &message)
{
    m_presenter->showError(m_title, errorBoxText(message));
}

void Application::showWarning(const QString &text)
{
    m_presenter->showWarning(m_title, text);
}

void Application::setPresenter(MessagePresenter *presenter)
{
    m_presenter = presenter ? presenter : &m_qtPresenter;
}

void Application::setFileDialogRunner(FileDialogRunner *runner)
{
    m_dialogs = runner ? runner : &m_qtDialogs;
}

FileDialogRunner &Application::fileDialogRunner() const
{
    return *m_dialogs;
}

void Application::reportFailure(std::exception_ptr failure) noexcept
{
    try {
        QString message;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("Unknown failure");
        }
        showError(message);
    } catch (...) {
        // Showing the box failed as well (out of memory); there is nobody left to tell.
    }
}

} // namespace ui
