/*
 * Asks Qt's accessibility layer what a screen reader would be told about the main window's
 * controls. A table pairs object names with the expected name and role; the fixture turns an
 * object name into its accessibility interface, and the tests compare that interface's texts or
 * trigger its press action. Widgets are found by object name, so renaming one on the form makes
 * these tests fail.
 */
#include "form_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

struct Named
{
    // Matched exactly, case included, so "FbtnDown" and "FBtnleft" must be spelt as the form
    // spells them.
    const char *object;
    const char *name;
    QAccessible::Role role;
};

// Every control a screen reader would otherwise call by its role alone.
const Named namedControls[] = {
    {"SBtnUp", "Step up", QAccessible::Button},
    {"SBtnDown", "Step down", QAccessible::Button},
    {"SBtnLeft", "Step left", QAccessible::Button},
    {"SBtnRight", "Step right", QAccessible::Button},
    {"FBtnUp", "Fine up", QAccessible::Button},
    {"FbtnDown", "Fine down", QAccessible::Button},
    {"FBtnleft", "Fine left", QAccessible::Button},
    {"FBtnRight", "Fine right", QAccessible::Button},
    {"SzBtnUp", "Size up", QAccessible::Button},
    {"SzBtnDown", "Size down", QAccessible::Button},
    {"SzBtnLeft", "Size left", QAccessible::Button},
    {"SzBtnRight", "Size right", QAccessible::Button},
    {"Edit1", "Width", QAccessible::EditableText},
    {"Edit2", "Height", QAccessible::EditableText},
    {"KeyList", "Keys", QAccessible::List},
};

class Accessibility : public FormTest
{
protected:
    QAccessibleInterface *accessible(const char *object)
    {
        QWidget *widget = form->findChild<QWidget *>(QString::fromLatin1(object));
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the null
        // result lets the caller's own ASSERT end the test.
        EXPECT_NE(widget, nullptr) << object;
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
};

TEST_F(Accessibility, EveryControlHasANameAndADescription)
{
    for (const Named &control : namedControls) {
        QAccessibleInterface *item = accessible(control.object);
        ASSERT_NE(item, nullptr) << control.object;
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), control.name) << control.object;
        EXPECT_EQ(item->role(), control.role) << control.object;
        EXPECT_FALSE(item->text(QAccessible::Description).isEmpty()) << control.object;
    }
    QAccessibleInterface *picture = accessible("Image1");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->text(QAccessible::Name).toStdString(), "Toolbar picture");
    EXPECT_FALSE(picture->text(QAccessible::Description).isEmpty());
}

// A screen reader's "press" on an arrow button does what a click does.
TEST_F(Accessibility, PressingAnArrowButtonClicksIt)
{
    QAccessibleInterface *right = accessible("FBtnRight");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(right->actionInterface(), nullptr);
    EXPECT_EQ(right->actionInterface()->actionNames(),
              QStringList {QAccessibleActionInterface::pressAction()});
    // The step is measured from the position before the press: from 149 the rectangle must come to
    // stand at 150.
    const int left = form->Shape->Left();
    right->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form->Shape->Left(), left + 1);
}

} // namespace
