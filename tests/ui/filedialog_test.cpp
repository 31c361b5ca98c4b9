/*
 * Tests the file dialog from its text helpers up to Qt's real dialog. Filters and suffixes are
 * checked as plain string conversions, and the dialog component runs against scripted answers,
 * with the requests it made compared afterwards. The fixture then drives the real dialog: it
 * queues a callback, opens the dialog, lets the test look at it and presses Enter, so the returned
 * name is what the user would get by confirming at once. Each fixture test works in its own
 * temporary folder, emptied before and removed after.
 */
#include "scripted.h"

#include "ui/filedialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>

using testing_support::ScriptedApplication;

TEST(FileDialogFilter, BecomesQtNameFilters)
{
    EXPECT_EQ(ui::qtNameFilters("Bitmap|*.bmp"), QStringList {"Bitmap (*.bmp)"});
    // The text alternates between a description and its patterns, so four parts give two filters;
    // semicolons between patterns become spaces.
    EXPECT_EQ(ui::qtNameFilters("Kbd Map File|*.map|All|*.*"),
              (QStringList {"Kbd Map File (*.map)", "All (*.*)"}));
    EXPECT_EQ(ui::qtNameFilters("Pictures|*.bmp;*.dib"), QStringList {"Pictures (*.bmp *.dib)"});
    EXPECT_TRUE(ui::qtNameFilters("").isEmpty());
}

TEST(FileDialogSuffix, IsAddedOnlyToANameWithoutExtension)
{
    // Only the last path component counts: the dot in the folder v1.2 does not stop kbd from
    // gaining .tvk. An extension other than the default is kept, and an empty suffix adds nothing.
    const struct
    {
        const char *typed;
        const char *suffix;
        const char *result;
    } cases[] = {
        {"/tmp/kbd", "map", "/tmp/kbd.map"},
        {"/tmp/kbd.map", "map", "/tmp/kbd.map"},
        {"/tmp/kbd.txt", "map", "/tmp/kbd.txt"},
        {"/tmp/v1.2/kbd", "tvk", "/tmp/v1.2/kbd.tvk"},
        {"/tmp/kbd", "", "/tmp/kbd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ui::withDefaultSuffix(c.typed, c.suffix), QString(c.result)) << c.typed;
}

TEST(FileDialogComponent, AsksWithItsSettingsAndOffersTheLastConfirmedName)
{
    ScriptedApplication app;
    QWidget form;
    // Declared after its parent form, so it is destroyed first and the form does not try to delete
    // a stack object.
    ui::SaveFileDialog dialog(&form);
    dialog.SetDefaultExt("map");
    dialog.SetFileName("kbd.map");

    // A cancelled dialog must leave the stored name alone, which the second request confirms by
    // offering kbd.map again.
    app.dialogs.answer(std::nullopt);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "kbd.map");

    // The scripted runner returns this name as it stands, so the .map seen afterwards was added by
    // the component, not by the dialog.
    app.dialogs.answer("/tmp/first");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/tmp/first.map");

    // This run exists for its request: it shows that the name offered next is the completed
    // /tmp/first.map rather than the typed one.
    app.dialogs.answer(std::nullopt);
    EXPECT_FALSE(dialog.Execute());

    ASSERT_EQ(app.dialogs.requests.size(), 3u);
    EXPECT_EQ(app.dialogs.requests[0].kind, ui::FileDialogKind::Save);
    EXPECT_EQ(app.dialogs.requests[0].defaultSuffix, "map");
    EXPECT_EQ(app.dialogs.requests[0].fileName, "kbd.map");
    EXPECT_EQ(app.dialogs.requests[0].parent, &form);
    EXPECT_EQ(app.dialogs.requests[1].fileName, "kbd.map");
    EXPECT_EQ(app.dialogs.requests[2].fileName, "/tmp/first.map");
    EXPECT_FALSE(dialog.isVisibleTo(&form));
    EXPECT_EQ(dialog.focusPolicy(), Qt::NoFocus);
}

// Qt's own dialog, opened by the runner and looked at while it is up.
class QtDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folders;
        // leftovers under a reused id are cleared first.
        folder = QDir::temp().filePath(QStringLiteral("tovrik-dialog-%1").arg(getpid()));
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override { QDir(folder).removeRecursively(); }

    // Runs the dialog for `request`; `look` sees it open, then Enter confirms it as it stands.
    std::optional<QString> run(const ui::FileDialogRequest &request,
                               const std::function<void(QFileDialog &)> &look)
    {
        // Queued before the dialog opens because run() blocks; the callback fires inside the
        // dialog's event loop, while the captured references are still alive.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no dialog open";
                return;
            }
            look(*dialog);
            // fileNameEdit is the object name Qt's own widget dialog gives its name field; a
            // native dialog would have no such child.
            QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")),
                            Qt::Key_Return);
        });
        return ui::QtFileDialogRunner().run(request);
    }

    QString folder;
};

// A remembered name whose folder is gone comes back whole, and confirming it gives that name.
TEST_F(QtDialogTest, OffersTheWholeNameWhenItsFolderIsMissing)
{
    ui::FileDialogRequest request;
    request.kind = ui::FileDialogKind::Save;
    request.fileName = folder + QStringLiteral("/gone/deeper/kbd.map");
    QString shown;
    const std::optional<QString> chosen = run(request, [&](QFileDialog &dialog) {
        shown = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
    });
    EXPECT_EQ(shown.toStdString(), request.fileName.toStdString());
    // Stops here on a cancelled dialog, since the next line dereferences the result.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->toStdString(), request.fileName.toStdString());
}

// Qt's dialog takes a typed full name relative to the folder it shows whenever a file of that
// relative name exists there; the dialog gives the name that was typed (or remembered), never
// that stand-in.
TEST_F(QtDialogTest, GivesTheRememberedNameNotAStandInUnderTheShownFolder)
{
    ui::FileDialogRequest request;
    request.kind = ui::FileDialogKind::Open;
    request.filter = QStringLiteral("Bitmap|*.bmp");
    request.fileName = folder + QStringLiteral("/gone/dir/x.bmp");
    // The dialog shows the current folder when the remembered one is gone.
    const QString shown = folder + QStringLiteral("/shown");
    ASSERT_TRUE(QDir().mkpath(shown));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(shown));
    // The remembered name starts with a slash, so appending it nests the whole path under the
    // shown folder: /tmp/d/shown plus /tmp/d/gone/dir/x.bmp gives
    // /tmp/d/shown/tmp/d/gone/dir/x.bmp.
    const QString standIn = shown + request.fileName;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(standIn).path()));
    QFile file(standIn);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString shownFolder;
    const std::optional<QString> chosen = run(
        request, [&](QFileDialog &dialog) { shownFolder = dialog.directory().absolutePath(); });
    // The current folder belongs to the whole process, so it is put back before TearDown deletes
    // the folder it points into.
    QDir::setCurrent(previous);
    EXPECT_EQ(shownFolder.toStdString(), QDir(shown).absolutePath().toStdString());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->toStdString(), request.fileName.toStdString());
}

TEST_F(QtDialogTest, OffersANameInAnExistingFolderThere)
{
    ui::FileDialogRequest request;
    request.kind = ui::FileDialogKind::Save;
    // The file itself is never created; for a Save request an existing folder is enough.
    request.fileName = folder + QStringLiteral("/kbd.map");
    QString shownFolder;
    const std::optional<QString> chosen = run(
        request, [&](QFileDialog &dialog) { shownFolder = dialog.directory().absolutePath(); });
    EXPECT_EQ(shownFolder.toStdString(), QDir(folder).absolutePath().toStdString());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->toStdString(), request.fileName.toStdString());
}

// The detail view shows its size, type and date columns whole at the size the dialog opens at (a
// file of 37.5 KiB reads so, not cut short), with the name column beside them in view.
TEST_F(QtDialogTest, OpensWideEnoughForTheDetailColumns)
{
    QFile file(folder + QStringLiteral("/toolbar.tvk"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(38400, '\0'));
    file.close();
    ui::FileDialogRequest request;
    request.kind = ui::FileDialogKind::Open;
    request.fileName = file.fileName();
    // Counts the columns actually compared, so the test cannot pass when the callback leaves
    // before its loop.
    int columns = 0;
    run(request, [&](QFileDialog &dialog) {
        dialog.setViewMode(QFileDialog::Detail);
        auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        // Qt's file system model fills in its rows asynchronously; measured too early, there would
        // be no rows, every widest value would be 0 and the width checks would prove nothing.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return details->model()->rowCount(details->rootIndex()) > 0; }));
        QApplication::processEvents();
        QHeaderView *header = details->header();
        const QModelIndex root = details->rootIndex();
        // Starts at 1 to pass over the name column, whose text may be cut; it counts only towards
        // the total width checked after the loop.
        for (int column = 1; column < header->count(); ++column) {
            int widest = 0;
            for (int row = 0; row < details->model()->rowCount(root); ++row)
                widest = std::max(
                    widest,
                    details->sizeHintForIndex(details->model()->index(row, column, root)).width());
            EXPECT_GE(header->sectionSize(column), widest) << "column " << column << " is cut";
            ++columns;
        }
        EXPECT_LE(header->length(), details->viewport()->width()) << "columns beyond the view";
    });
    EXPECT_EQ(columns, 3);
}
