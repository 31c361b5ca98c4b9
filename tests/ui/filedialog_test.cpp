#include "scripted.h"

#include "ui/filedialog.h"

#include <QWidget>

#include <gtest/gtest.h>

using testing_support::ScriptedApplication;

TEST(FileDialogFilter, BecomesQtNameFilters)
{
    EXPECT_EQ(ui::qtNameFilters("Bitmap|*.bmp"), QStringList {"Bitmap (*.bmp)"});
    EXPECT_EQ(ui::qtNameFilters("Kbd Map File|*.map|All|*.*"),
              (QStringList {"Kbd Map File (*.map)", "All (*.*)"}));
    EXPECT_EQ(ui::qtNameFilters("Pictures|*.bmp;*.dib"), QStringList {"Pictures (*.bmp *.dib)"});
    EXPECT_TRUE(ui::qtNameFilters("").isEmpty());
}

TEST(FileDialogSuffix, IsAddedOnlyToANameWithoutExtension)
{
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
    ui::SaveFileDialog dialog(&form);
    dialog.SetDefaultExt("map");
    dialog.SetFileName("kbd.map");

    app.dialogs.answer(std::nullopt);
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "kbd.map");

    app.dialogs.answer("/tmp/first");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/tmp/first.map");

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
