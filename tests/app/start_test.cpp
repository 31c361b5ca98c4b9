/*
 * Pins down the editor window as it stands after opening: its fixed size, its controls with their
 * geometry and stacking, the fonts, the tab order, and what Enter, Escape and closing do. A table
 * of expected rows is compared with the live children of the form, first as a sequence of names
 * and then control by control. The later tests send keys or clicks and read the outcome from the
 * focus, the hint text, the map or a grabbed image.
 */
#include "form_fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>

#include <vector>

namespace {

struct ControlRow
{
    const char *name;
    const char *className;
    // Position and size relative to the window. The dialogs at the end of the table leave it
    // empty, which skips the geometry check for them.
    QRect box;
    const char *caption; // text or title; nullptr where the control has none
};

// Every control of the window in creation order, which is also the stacking order.
const std::vector<ControlRow> &controlTable()
{
    // The names are compared in sequence, so the row for a new control belongs at the place where
    // the form creates it, not at the end.
    static const std::vector<ControlRow> table = {
        {"Shape1", "TShape", {8, 8, 322, 122}, nullptr},
        {"Image1", "TImage", {9, 9, 320, 120}, nullptr},
        {"Shape", "TShape", {149, 31, 14, 14}, nullptr},
        {"GroupBox1", "QGroupBox", {7, 142, 99, 75}, "Size"},
        {"Fine", "QGroupBox", {108, 142, 73, 75}, "Fine"},
        {"Step", "QGroupBox", {182, 142, 73, 75}, "Step"},
        {"SBtnDown", "TKestGraphicButton", {204, 182, 31, 31}, nullptr},
        {"SBtnLeft", "TKestGraphicButton", {189, 168, 31, 31}, nullptr},
        {"SBtnUp", "TKestGraphicButton", {204, 152, 31, 31}, nullptr},
        {"SBtnRight", "TKestGraphicButton", {218, 167, 31, 31}, nullptr},
        {"FbtnDown", "TKestGraphicButton", {128, 182, 31, 31}, nullptr},
        {"FBtnleft", "TKestGraphicButton", {113, 167, 33, 34}, nullptr},
        {"FBtnUp", "TKestGraphicButton", {128, 152, 31, 31}, nullptr},
        {"FBtnRight", "TKestGraphicButton", {143, 167, 31, 31}, nullptr},
        {"SzBtnDown", "TKestGraphicButton", {39, 182, 31, 31}, nullptr},
        {"SzBtnLeft", "TKestGraphicButton", {25, 167, 31, 31}, nullptr},
        {"SzBtnUp", "TKestGraphicButton", {39, 152, 31, 31}, nullptr},
        {"SzBtnRight", "TKestGraphicButton", {55, 167, 31, 31}, nullptr},
        {"Edit1", "QLineEdit", {9, 193, 23, 21}, "14"},
        {"Edit2", "QLineEdit", {81, 194, 23, 21}, "14"},
        {"StaticText1", "QLabel", {34, 202, 9, 11}, "x"},
        {"StaticText2", "QLabel", {71, 200, 9, 14}, "y"},
        {"KeyList", "TListBox", {333, 8, 296, 247}, nullptr},
        {"KeyHint", "QLabel", {2, 264, 323, 17}, "None"},
        {"Button1", "QPushButton", {7, 230, 75, 25}, "Load Bitmap"},
        {"Button2", "QPushButton", {82, 230, 60, 25}, "Save Map"},
        {"Button3", "QPushButton", {257, 147, 70, 69}, "Render"},
        {"CB", "QCheckBox", {335, 263, 97, 17}, "Lock Key"},
        {"Button4", "QPushButton", {143, 230, 60, 25}, "Load Map"},
        {"Button5", "QPushButton", {216, 229, 112, 25}, "Save Toolbar"},
        {"OD", "ui::OpenFileDialog", {}, nullptr},
        {"OpenDialog1", "ui::OpenFileDialog", {}, nullptr},
        {"SaveDialog1", "ui::SaveFileDialog", {}, nullptr},
        {"TBS", "ui::SaveFileDialog", {}, nullptr},
    };
    return table;
}

// A group box keeps its text as a title, while labels, buttons and edit fields answer to the
// property "text". Asking by property avoids a cast for each class; a widget without that property
// gives an empty string.
QString caption(const QWidget *w)
{
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return w->property("text").toString();
}

} // namespace

TEST_F(FormTest, WindowIsFixedAtItsClientSizeWithoutMaximise)
{
    EXPECT_EQ(form->windowTitle(), "Tovrik Port KBD Toolbar Editor");
    EXPECT_EQ(form->size(), QSize(636, 285));
    // A minimum and a maximum equal to the size are what stop the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), QSize(636, 285));
    EXPECT_EQ(form->maximumSize(), QSize(636, 285));
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_EQ(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
    // Task bars that label a window by its icon name show the application's title.
    EXPECT_EQ(form->windowIconText(), ui::Application::instance().title());
    EXPECT_EQ(form->windowIconText(), "Tovrik Toolbar Editor");
}

TEST_F(FormTest, HoldsEveryControlInCreationOrderDirectlyOnTheWindow)
{
    std::vector<QString> order;
    // Children that are not widgets are passed over. The dialogs do count, being widgets owned by
    // the form, which is why they have rows in the table.
    for (QObject *child : form->children())
        if (child->isWidgetType())
            order.push_back(child->objectName());
    std::vector<QString> expected;
    for (const ControlRow &row : controlTable())
        expected.push_back(row.name);
    EXPECT_EQ(order, expected);

    for (const ControlRow &row : controlTable()) {
        // The search does not descend, so a control moved into a group box would fail here. Edit1,
        // for example, lies within the box of GroupBox1 and is still a child of the window.
        auto *w = form->findChild<QWidget *>(row.name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(w, nullptr) << row.name;
        EXPECT_STREQ(w->metaObject()->className(), row.className) << row.name;
        if (!row.box.isNull()) {
            EXPECT_EQ(w->geometry(), row.box) << row.name;
        }
        if (row.caption) {
            EXPECT_EQ(caption(w), row.caption) << row.name;
        }
    }
    // Stacking: Shape above Image1 above Shape1; the arrow buttons above the drawn elements.
    EXPECT_EQ(form->childAt(150, 32), form->Shape);
    EXPECT_EQ(form->childAt(155, 37), form->Shape); // its clear inside too
    // The point 20,20 is on the image but clear of the rectangle, which starts at 149,31. The
    // point 8,8 is the corner of Shape1, one pixel before the image begins at 9,9.
    EXPECT_EQ(form->childAt(20, 20), form->Image1);
    EXPECT_EQ(form->childAt(8, 8), form->Shape1);
}

TEST_F(FormTest, StartsWithTheStoredStateAndTheFocusInEdit1)
{
    EXPECT_EQ(form->Shape->Left(), 149);
    EXPECT_EQ(form->Shape->Top(), 31);
    EXPECT_EQ(form->Shape->Width(), 14);
    EXPECT_EQ(form->Shape->Height(), 14);
    EXPECT_EQ(form->KeyHint->text(), "None");
    EXPECT_TRUE(form->KeyHint->font().bold());
    EXPECT_FALSE(form->CB->isChecked());
    // The list has one row for each code from 0 to 112, and the row number is the code: row 68
    // shows 68.
    EXPECT_EQ(form->KeyList->count(), 113);
    EXPECT_EQ(form->KeyList->item(68)->text(), "KBD_rightbracket 68");
    EXPECT_TRUE(form->KeyList->selectedItems().isEmpty());
    EXPECT_EQ(form->KeyList->visualItemRect(form->KeyList->item(1)).height(), 14);
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
    EXPECT_EQ(form->Edit1->selectedText(), "14");
    EXPECT_TRUE(app.boxes.boxes.empty());

    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->KeyList->font().pixelSize(), 11);
    EXPECT_TRUE(QFontInfo(form->KeyList->font()).fixedPitch());
    // Measures the pitch as well as asking for it: the two texts differ in their last character
    // alone, and a proportional font would usually give "i" less room than "1".
    const QFontMetrics metrics(form->KeyList->font());
    EXPECT_EQ(metrics.horizontalAdvance("KBD_1"), metrics.horizontalAdvance("KBD_i"));
}

// Where the form's Windows families are missing and their stand-ins are there (fonts-liberation),
// no control asks for a missing family: each asks for the family it is drawn with.
TEST_F(FormTest, EveryControlAsksForTheFamilyItIsDrawnWith)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the form keeps the system's own families";
#endif
    const QStringList installed = QFontDatabase::families();
    const auto has = [&](const char *family) { return installed.contains(family); };
    if (has("MS Sans Serif") || has("Courier New") || !has("Liberation Sans")
        || !has("Liberation Mono"))
        GTEST_SKIP() << "the Windows families are installed, or fonts-liberation is not";
    // findChildren leaves out the form itself, so it is added by hand.
    QList<QWidget *> widgets = form->findChildren<QWidget *>();
    widgets.prepend(form.get());
    for (const QWidget *w : widgets)
        for (const QString &family : w->font().families())
            EXPECT_TRUE(installed.contains(family))
                << w->objectName().toStdString() << ": " << family.toStdString();
    EXPECT_EQ(form->font().families().join(", ").toStdString(), "Liberation Sans");
    EXPECT_EQ(form->KeyHint->font().families().join(", ").toStdString(), "Liberation Sans");
    EXPECT_EQ(form->KeyList->font().families().join(", ").toStdString(), "Liberation Mono");

    // The window's own font asks for the drawn family as soon as it is set, before any control
    // lays out text in it: the form sets it before it builds the controls.
    QFont named(QStringLiteral("MS Sans Serif"));
    // A pixel size is given so that the check below can tell that replacing the family leaves the
    // size alone. Edit1 is looked at too, because it takes its family from the form.
    named.setPixelSize(11);
    form->setFont(named);
    EXPECT_EQ(form->font().families().join(", ").toStdString(), "Liberation Sans");
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->Edit1->font().families().join(", ").toStdString(), "Liberation Sans");
}

TEST_F(FormTest, TabAndShiftTabFollowTheChainAndSkipTheArrowButtons)
{
    // The focus starts in Edit1, so nine presses visit the eight other stops and come back to it,
    // which shows that the chain is closed. An arrow button that took the focus would appear in
    // the list and shift the rest.
    const std::vector<QString> chain = {"Edit2", "KeyList", "Button1", "Button2", "Button3",
                                        "CB",    "Button4", "Button5", "Edit1"};
    std::vector<QString> forward;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        key(Qt::Key_Tab);
        forward.push_back(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(forward, chain);

    std::vector<QString> backward;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        backward.push_back(QApplication::focusWidget()->objectName());
    }
    // The same ring walked the other way, again from Edit1 and back to it.
    const std::vector<QString> reversed = {"Button5", "Button4", "CB",    "Button3", "Button2",
                                           "Button1", "KeyList", "Edit2", "Edit1"};
    EXPECT_EQ(backward, reversed);
}

TEST_F(FormTest, EnterPressesOnlyTheFocusedButtonAndEscapeNone)
{
    // With a key selected, a Render set off by mistake would change the hint to "Rendered". While
    // it still reads "None", neither Return in Edit1 nor Escape has pressed Button3.
    selectKey(5);
    form->Edit1->setFocus();
    key(Qt::Key_Return);
    key(Qt::Key_Escape);
    EXPECT_EQ(form->KeyHint->text(), "None");

    form->Button3->setFocus();
    key(Qt::Key_Escape);
    EXPECT_EQ(form->KeyHint->text(), "None");
    key(Qt::Key_Return);
    EXPECT_EQ(form->KeyHint->text(), "Rendered");
    // The cell proves that the map was painted with the selected key, beyond the change of the
    // hint.
    EXPECT_EQ(KeyMap[keymap::cellIndex(140, 22)], 5);
}

// The rendered map has not been saved at this point, yet closing goes through with neither a
// message box nor a file dialog.
TEST_F(FormTest, ClosingAfterARenderAsksNothing)
{
    selectKey(3);
    click(form->Button3);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(app.boxes.boxes.empty());
    EXPECT_TRUE(app.dialogs.requests.empty());
}

// The controls lie above the drawn elements in sight as well: a selection rectangle moved under
// a group box, the readout or the check box is hidden there, not drawn through them.
TEST_F(FormTest, ControlsHideTheSelectionRectangleBeneathThem)
{
    // Each probe sits on the left edge of its rectangle, halfway down: a rectangle at 10,155 of
    // size 10x10 is probed at 10,160. If the outline showed through the control, its colour would
    // be found there.
    const struct
    {
        const char *control;
        QRect rect; // of the selection rectangle
        QPoint probe; // on its outline, inside the control, away from any text or frame
    } cases[] = {
        {"GroupBox1", {10, 155, 10, 10}, {10, 160}},
        {"KeyHint", {295, 265, 10, 10}, {295, 270}},
        {"CB", {415, 265, 10, 10}, {415, 270}},
    };
    // The plain background of these controls has the button colour, so a probe that hits neither
    // text nor frame must show exactly this.
    const QRgb face = form->palette().color(QPalette::Button).rgb();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        // Stop if the control is not the topmost one at the probe, since the pixel would then say
        // nothing about it.
        ASSERT_EQ(form->childAt(c.probe)->objectName(), c.control);
        form->Shape->SetBounds(c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height());
        const QImage shot = form->grab().toImage();
        EXPECT_EQ(shot.pixel(c.probe), face);
    }
}
