#pragma once

#include "filedialog.h"

#include <QObject>
#include <QString>

#include <exception>
#include <utility>

// The program's application object on top of QApplication: the title that captions every box,
// the error box and the warning box, and the one boundary through which every event binding
// runs its handler. Handlers never catch; the boundary reports what they throw and returns to
// the event loop, so no exception ever unwinds through a Qt frame. What a handler changed
// before it failed stays changed.
namespace ui {

// Puts the two boxes on screen. The default shows Qt message boxes; tests install a recorder.
class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // A critical box: caption, text, one OK button, the stop icon.
    virtual void showError(const QString &caption, const QString &text) = 0;
    // A modal box centred on the screen: caption, text, one "OK" button, no icon.
    virtual void showWarning(const QString &caption, const QString &text) = 0;
};

class QtMessagePresenter : public MessagePresenter
{
public:
    void showError(const QString &caption, const QString &text) override;
    void showWarning(const QString &caption, const QString &text) override;
};

// The error box's text for a failure's message: a "." is appended when the message is not
// empty and its last character sorts after "." (a letter or digit, but not ")", "!" or ".").
QString errorBoxText(const QString &message);

class Application
{
public:
    static Application &instance();

    // Must run before the QApplication is created. The window is laid out for 96 dpi and Qt
    // scales it to the screen's factor, rounded to a whole one (1.25 is drawn at 1, 1.5 and 2
    // at 2), so that every picture pixel covers an exact block of screen pixels. A rounding
    // policy or a scale factor the user sets in Qt's environment variables still wins.
    static void prepareProcess();

    // Must run once the QApplication exists: the mouse lands in the logical pixel whose block
    // of screen pixels it is over (see PixelPointer).
    static void snapPointerToPixels();

    // Must run once the QApplication exists: the classic Windows look of Qt, whose frames and
    // paddings fit the editor's 96-dpi layout (a 23 x 21 edit still shows its text) and which
    // draws its group boxes without loading any image.
    static void applyStyle();

    void setTitle(const QString &title);
    const QString &title() const { return m_title; }

    void showError(const QString &message);
    void showWarning(const QString &text);

    // nullptr restores the defaults.
    void setPresenter(MessagePresenter *presenter);
    void setFileDialogRunner(FileDialogRunner *runner);
    FileDialogRunner &fileDialogRunner() const;

    // Runs `handler`; anything it throws is shown in the error box.
    template<class Handler> void runHandler(Handler &&handler) noexcept
    {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            reportFailure(std::current_exception());
        }
    }

    // Binds `signal` of `sender` to `handler` through the handler boundary. `handler` gets the
    // signal's arguments.
    template<class Sender, class SignalOwner, class... Args, class Handler>
    QMetaObject::Connection bind(Sender *sender, void (SignalOwner::*signal)(Args...),
                                 QObject *context, Handler handler)
    {
        return QObject::connect(sender, signal, context, [this, handler](Args... args) {
            runHandler([&] { handler(args...); });
        });
    }

private:
    Application();
    void reportFailure(std::exception_ptr failure) noexcept;

    QString m_title;
    QtMessagePresenter m_qtPresenter;
    QtFileDialogRunner m_qtDialogs;
    MessagePresenter *m_presenter;
    FileDialogRunner *m_dialogs;
};

} // namespace ui
