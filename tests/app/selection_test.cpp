/*
 * Drives the main window's selection rectangle with simulated pointer and key input and compares
 * its bounds after each step. The rectangle changes by dragging, through the arrow buttons and by
 * typing into Edit1 (width) and Edit2 (height); the size buttons also write their result back into
 * the matching edit. bounds() packs position and size into one comparable value that prints
 * readably when a check fails. Setting the bounds directly leaves the texts of the edits alone,
 * and the tests rely on this to give shape and edits different values.
 */
#include "form_fixture.h"

#include <functional>

namespace {

// The fields are signed because the tests take the rectangle to negative positions and widths,
// such as left -51 or width -3.
struct Bounds
{
    std::int32_t left, top, width, height;
    friend bool operator==(const Bounds &, const Bounds &) = default;
    friend std::ostream &operator<<(std::ostream &os, const Bounds &b)
    {
        return os << b.left << "," << b.top << " " << b.width << "x" << b.height;
    }
};

Bounds bounds(const TShape *shape)
{
    return {shape->Left(), shape->Top(), shape->Width(), shape->Height()};
}

} // namespace

TEST_F(FormTest, DragFollowsThePointerFromAnyGripWithAnyButton)
{
    const struct
    {
        Qt::MouseButton button;
        QPoint grip; // relative to the rectangle
    } cases[] = {{Qt::LeftButton, {5, 5}}, {Qt::LeftButton, {7, 7}}, {Qt::RightButton, {0, 13}}};
    for (const auto &c : cases) {
        // The case before left the rectangle at -51,431, outside the window, where no press could
        // hit it.
        form->Shape->SetBounds(149, 31, 14, 14);
        const QPoint start = QPoint(149, 31) + c.grip;
        QTest::mousePress(window(), c.button, Qt::NoModifier, start);
        QTest::mouseMove(window(), start + QPoint(10, -3));
        EXPECT_EQ(bounds(form->Shape), (Bounds {159, 28, 14, 14}));
        QTest::mouseMove(window(), start + QPoint(-200, 400)); // far outside the window
        // Both moves are measured from the press, so the first one does not add to the second: 149
        // - 200 = -51 and 31 + 400 = 431. The position is not clamped to the picture or the
        // window.
        EXPECT_EQ(bounds(form->Shape), (Bounds {-51, 431, 14, 14}));
        QTest::mouseRelease(window(), c.button, Qt::NoModifier, start + QPoint(-200, 400));
        EXPECT_FALSE(DragActive);
        // With the button up again, a move must leave the rectangle where it was dropped.
        QTest::mouseMove(window(), start + QPoint(-150, 400));
        EXPECT_EQ(bounds(form->Shape), (Bounds {-51, 431, 14, 14}));
        // The drag start holds the grip relative to the rectangle's corner, 5,5 for a press at
        // 154,36, and keeps it after the release.
        EXPECT_EQ(DragStartX, c.grip.x());
        EXPECT_EQ(DragStartY, c.grip.y());
    }
}

TEST_F(FormTest, PointerOverTheRectangleDoesNotReachTheHoverReadout)
{
    // Gives the cell a key, so that a hover that got through to the picture would have something
    // other than "None" to show.
    KeyMap[keymap::cellIndex(145, 27)] = 49;
    // The coordinates are the picture's, whose origin is at 9,9 in the window: 145,27 is window
    // point 154,36, five pixels inside the rectangle at 149,31.
    hover(145, 27); // under the rectangle's clear inside
    EXPECT_EQ(form->KeyHint->text(), "None");
    hover(100, 27);
    EXPECT_EQ(form->KeyHint->text(), "100:27 None");
    // The readout keeps its last text here; the rectangle neither updates nor clears it.
    hover(141, 23); // on its outline
    EXPECT_EQ(form->KeyHint->text(), "100:27 None");
}

TEST_F(FormTest, ArrowButtonsMoveAndSizeTheRectangle)
{
    using Buttons = TKestGraphicButton *Ui::Form1::*;
    // Fine buttons move by one pixel, Step buttons by the rectangle's own width or height, and
    // Size buttons change one dimension by one. A step right with width -3 therefore goes left,
    // from 149 to 146, and 2147483600 + 100 stops at the largest 32-bit value instead of wrapping.
    // Shrinking stops at 1 and growing at 120 high or 320 wide, yet a height of 200 still shrinks
    // to 199.
    const struct
    {
        const char *name;
        Buttons button;
        Bounds before;
        Bounds after;
        // Expected texts after the click. "14" next to a different size means that the button
        // wrote nothing, as at a size limit.
        const char *edit1;
        const char *edit2;
    } cases[] = {
        {"Fine up", &Ui::Form1::FBtnUp, {149, 31, 14, 14}, {149, 30, 14, 14}, "14", "14"},
        {"Fine down", &Ui::Form1::FbtnDown, {149, 31, 14, 14}, {149, 32, 14, 14}, "14", "14"},
        {"Fine left at the picture edge",
         &Ui::Form1::FBtnleft,
         {9, 31, 14, 14},
         {8, 31, 14, 14},
         "14",
         "14"},
        {"Fine left into negatives",
         &Ui::Form1::FBtnleft,
         {0, 31, 14, 14},
         {-1, 31, 14, 14},
         "14",
         "14"},
        {"Fine right", &Ui::Form1::FBtnRight, {149, 31, 14, 14}, {150, 31, 14, 14}, "14", "14"},
        {"Step up", &Ui::Form1::SBtnUp, {149, 31, 14, 10}, {149, 21, 14, 10}, "14", "14"},
        {"Step down", &Ui::Form1::SBtnDown, {149, 31, 14, 10}, {149, 41, 14, 10}, "14", "14"},
        {"Step left", &Ui::Form1::SBtnLeft, {149, 31, 14, 14}, {135, 31, 14, 14}, "14", "14"},
        {"Step right", &Ui::Form1::SBtnRight, {149, 31, 14, 14}, {163, 31, 14, 14}, "14", "14"},
        {"Step right, negative width",
         &Ui::Form1::SBtnRight,
         {149, 31, -3, 14},
         {146, 31, -3, 14},
         "14",
         "14"},
        {"Step at the limit saturates",
         &Ui::Form1::SBtnRight,
         {2147483600, 31, 100, 14},
         {2147483647, 31, 100, 14},
         "14",
         "14"},
        {"Size down to 120",
         &Ui::Form1::SzBtnDown,
         {149, 31, 14, 119},
         {149, 31, 14, 120},
         "14",
         "120"},
        {"Size down at 120",
         &Ui::Form1::SzBtnDown,
         {149, 31, 14, 120},
         {149, 31, 14, 120},
         "14",
         "14"},
        {"Size up at 1", &Ui::Form1::SzBtnUp, {149, 31, 14, 1}, {149, 31, 14, 1}, "14", "14"},
        {"Size up", &Ui::Form1::SzBtnUp, {149, 31, 14, 200}, {149, 31, 14, 199}, "14", "199"},
        {"Size left at 1", &Ui::Form1::SzBtnLeft, {149, 31, 1, 14}, {149, 31, 1, 14}, "14", "14"},
        {"Size left", &Ui::Form1::SzBtnLeft, {149, 31, 14, 14}, {149, 31, 13, 14}, "13", "14"},
        {"Size right at 320",
         &Ui::Form1::SzBtnRight,
         {149, 31, 320, 14},
         {149, 31, 320, 14},
         "14",
         "14"},
        {"Size right from negative",
         &Ui::Form1::SzBtnRight,
         {149, 31, -2, 14},
         {149, 31, -1, 14},
         "-1",
         "14"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The texts go in before the bounds, so that an edit applying its text to the rectangle
        // cannot overwrite the size the case starts from.
        form->Edit1->setText("14");
        form->Edit2->setText("14");
        const Bounds b = c.before;
        form->Shape->SetBounds(b.left, b.top, b.width, b.height);
        click(form.get()->*c.button);
        EXPECT_EQ(bounds(form->Shape), c.after);
        EXPECT_EQ(form->Edit1->text(), c.edit1);
        EXPECT_EQ(form->Edit2->text(), c.edit2);
    }
    EXPECT_TRUE(app.boxes.boxes.empty());
}

TEST_F(FormTest, EditsApplyEveryChangeAndReportTextsThatAreNoNumber)
{
    form->Edit1->setFocus();
    form->Edit1->selectAll();
    key(Qt::Key_Backspace);
    EXPECT_EQ(form->Shape->Width(), 14); // empty: ignored
    // The edit applies its text after each key: "-" alone is reported and changes nothing, then
    // "-3" is a number and becomes the width.
    type("-3");
    EXPECT_EQ(form->Shape->Width(), -3);
    EXPECT_FALSE(form->Shape->isVisible());
    EXPECT_EQ(app.boxes.texts(), std::vector<QString> {"'-' is not a valid integer value."});

    // The size button counts up from the negative width, -3 to -2 to -1, and the edit follows.
    click(form->SzBtnRight);
    click(form->SzBtnRight);
    EXPECT_EQ(form->Shape->Width(), -1);
    EXPECT_EQ(form->Edit1->text(), "-1");

    app.boxes.boxes.clear();
    form->Edit1->setFocus();
    form->Edit1->selectAll();
    // "1" is applied before "1a" fails, so the width ends at 1 while the text keeps the letter.
    type("1a");
    EXPECT_EQ(form->Shape->Width(), 1);
    EXPECT_EQ(form->Edit1->text(), "1a");
    EXPECT_EQ(app.boxes.texts(), std::vector<QString> {"'1a' is not a valid integer value."});

    form->Edit2->setFocus();
    form->Edit2->selectAll();
    type("200");
    EXPECT_EQ(form->Shape->Height(), 200);
    // Beyond the 32-bit range the conversion fails and the last value that fitted stays.
    app.boxes.boxes.clear();
    // The zeros are appended to "200". Seven of them still fit and give 2000000000; each of the
    // last three makes the number too long and brings its own message.
    type("0000000000");
    EXPECT_EQ(form->Shape->Height(), 2000000000);
    EXPECT_EQ(app.boxes.texts(),
              (std::vector<QString> {"'20000000000' is not a valid integer value.",
                                     "'200000000000' is not a valid integer value.",
                                     "'2000000000000' is not a valid integer value."}));
}
