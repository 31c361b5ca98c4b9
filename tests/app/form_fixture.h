#pragma once

#include "../ui/scripted.h"

#include "app/tform1.h"
#include "tests/support/scratch.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// A fresh main window on the offscreen platform, with the boxes recorded and the dialogs
// scripted. Input goes through the window, so Qt's own hit-testing and mouse grab apply.
class FormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeyMap.fill(0);
        ToolbarPixels.fill(0);
        DragActive = false;
        DragStartX = 0;
        DragStartY = 0;
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        dir = testsupport::makeTemporaryFolder("tovrik-editor");
    }
    void TearDown() override
    {
        form.reset();
        std::filesystem::remove_all(dir);
    }

    QWindow *window() const { return form->windowHandle(); }

    // A window point where `widget` is the topmost control: its centre if nothing lies above
    // it there, else the nearest point of it that is uncovered.
    QPoint pointOn(QWidget *widget) const
    {
        const QRect box = widget->geometry();
        const QPoint centre = box.center();
        for (int r = 0; r < 16; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const QPoint p = centre + QPoint(dx, dy);
                    if (box.contains(p) && form->childAt(p) == widget)
                        return p;
                }
        ADD_FAILURE() << "no uncovered point on " << widget->objectName().toStdString();
        return centre;
    }

    void click(QWidget *widget)
    {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, pointOn(widget));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window(), k, modifiers);
    }
    void type(const QString &text)
    {
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }
    void selectKey(int code)
    {
        form->KeyList->setCurrentRow(code);
        ASSERT_EQ(form->KeyList->selectedItems().size(), 1);
    }
    // Moves the pointer to toolbar-area point (x, y).
    void hover(int x, int y)
    {
        QTest::mouseMove(window(), form->Image1->geometry().topLeft() + QPoint(x, y));
    }
    std::string path(const char *name) const { return (dir / name).string(); }
    QString qpath(const char *name) const { return QString::fromStdString(path(name)); }

    testing_support::ScriptedApplication app;
    std::unique_ptr<TForm1> form;
    std::filesystem::path dir;
};
