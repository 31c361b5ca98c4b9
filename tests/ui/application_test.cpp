/*
 * Checks how the application object turns message text, thrown exceptions and warnings into boxes.
 * In most tests a ScriptedApplication, created first, swaps the real boxes for a recorder until it
 * goes out of scope, so the expectations read what was recorded after the handlers ran. The last
 * test opens real message boxes, which block, and so relies on a timer callback to inspect and
 * close each one.
 */
#include "scripted.h"

#include "platform/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using testing_support::Box;
using testing_support::ScriptedApplication;

TEST(ErrorBoxText, AppendsAFullStopOnlyAfterCharactersBeyondTheFullStop)
{
    // The last character's code is compared with that of the full stop, 46: 'p' (112) and '7' (55)
    // lie above it and gain a stop, while ')' (41), '!' (33) and the quote (39) lie below it and
    // gain none.
    const struct
    {
        const char *message;
        const char *shown;
    } cases[] = {
        {"Cannot open file /tmp/a.map", "Cannot open file /tmp/a.map."},
        {"List index out of bounds (117)", "List index out of bounds (117)"},
        {"Bitmap Width <> 320!", "Bitmap Width <> 320!"},
        {"Stream read error.", "Stream read error."},
        {"'1a' is not a valid integer value", "'1a' is not a valid integer value."},
        {"ends in a quote'", "ends in a quote'"},
        {"ends in a digit 7", "ends in a digit 7."},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::errorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

TEST(HandlerBoundary, ShowsWhatAHandlerThrowsAndKeepsWhatItChanged)
{
    ScriptedApplication app;
    int changed = 0;
    ui::Application::instance().runHandler([&] {
        changed = 1;
        throw platform::FileOpenError("/nowhere/kbd.map");
    });
    // An int has no message to show, so only the box's kind and a non-empty text are checked for
    // it below.
    ui::Application::instance().runHandler([] { throw 42; });
    ui::Application::instance().runHandler([&] { changed = 2; });

    EXPECT_EQ(changed, 2);
    ASSERT_EQ(app.boxes.boxes.size(), 2u);
    EXPECT_EQ(app.boxes.boxes[0],
              (Box {Box::Error, "Tovrik Toolbar Editor", "Cannot open file /nowhere/kbd.map."}));
    EXPECT_EQ(app.boxes.boxes[1].kind, Box::Error);
    EXPECT_FALSE(app.boxes.boxes[1].text.isEmpty());
}

// At namespace scope because moc does not support local classes; the .moc include at the end
// brings in the signal's code.
class Emitter : public QObject
{
    Q_OBJECT
signals:
    void fired(int value, const QString &text);
};

TEST(HandlerBoundary, BindingPassesTheSignalsArgumentsAndCatchesForEveryEmission)
{
    ScriptedApplication app;
    Emitter emitter;
    QObject context;
    std::vector<int> seen;
    ui::Application::instance().bind(&emitter, &Emitter::fired, &context,
                                     [&](int value, const QString &text) {
                                         // Recorded before the throw, so failed emissions count
                                         // too and the list proves that the binding survives the
                                         // first exception.
                                         seen.push_back(value);
                                         if (text == "fail")
                                             throw platform::ConvertError(text.toStdString());
                                     });
    emit emitter.fired(1, "fail");
    emit emitter.fired(2, "ok");
    emit emitter.fired(3, "fail");

    EXPECT_EQ(seen, (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(app.boxes.texts(),
              (std::vector<QString> {"'fail' is not a valid integer value.",
                                     "'fail' is not a valid integer value."}));
}

TEST(WarningBox, IsCaptionedWithTheTitleAndShowsTheTextAsItIs)
{
    ScriptedApplication app;
    ui::Application::instance().showWarning("Bitmap Width <> 320!");
    EXPECT_EQ(app.boxes.boxes,
              (std::vector<Box> {{Box::Warning, "Tovrik Toolbar Editor", "Bitmap Width <> 320!"}}));
}

// The real boxes show the message as it stands, even when it looks like markup (a typed text or
// a file name may hold "<b>").
TEST(QtMessagePresenter, ShowsTheTextAsPlainTextWithOneOkButton)
{
    const struct
    {
        bool error;
        QMessageBox::Icon icon;
    } cases[] = {{true, QMessageBox::Critical}, {false, QMessageBox::NoIcon}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error ? "error box" : "warning box");
        const QString text = QStringLiteral("'<b>1</b>' is not a valid integer value.");
        bool seen = false;
        // Held in a named std::function so that it can schedule itself again, every 10 ms, until
        // the box is the active modal widget.
        std::function<void()> inspect = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(10, inspect);
                return;
            }
            seen = true;
            EXPECT_EQ(box->windowTitle(), "Tovrik Toolbar Editor");
            EXPECT_EQ(box->text(), text);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.icon);
            ASSERT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->buttons().constFirst()->text(), "OK");
            // The click ends the box's own event loop, which lets the blocking show call below
            // return.
            box->buttons().constFirst()->click();
        };
        // Must be queued before the box opens, since nothing after the show call runs until it
        // closes.
        QTimer::singleShot(0, inspect);
        ui::QtMessagePresenter presenter;
        if (c.error)
            presenter.showError("Tovrik Toolbar Editor", text);
        else
            presenter.showWarning("Tovrik Toolbar Editor", text);
        EXPECT_TRUE(seen);
    }
}

#include "application_test.moc"
