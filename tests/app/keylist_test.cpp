// The key list as a single-selection list box: a click selects, and nothing but the selection of
// another item replaces the selection once one is made.
#include "form_fixture.h"

#include <functional>

namespace {

class KeyListTest : public FormTest
{
protected:
    // Clicks the item of `code` through the window, scrolling it into view first.
    void clickItem(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QListWidgetItem *item = form->KeyList->item(code);
        form->KeyList->scrollToItem(item);
        const QPoint centre = form->KeyList->visualItemRect(item).center();
        QTest::mouseClick(window(), Qt::LeftButton, modifiers,
                          form->KeyList->viewport()->mapTo(form.get(), centre));
    }
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (QListWidgetItem *item : form->KeyList->selectedItems())
            rows.push_back(form->KeyList->row(item));
        return rows;
    }
};

struct KeepCase
{
    const char *what;
    std::function<void()> act;
    int selected; // afterwards
};

TEST_F(KeyListTest, KeepsItsSelectionUntilAnotherItemIsSelected)
{
    const KeepCase cases[] = {
        {"Ctrl+click on the selected item", [this] { clickItem(9, Qt::ControlModifier); }, 9},
        {"Ctrl+Space", [this] { key(Qt::Key_Space, Qt::ControlModifier); }, 9},
        {"Ctrl+Down, then Ctrl+Space on the next item",
         [this] {
             key(Qt::Key_Down, Qt::ControlModifier);
             key(Qt::Key_Space, Qt::ControlModifier);
         },
         10},
        {"Ctrl+click on another item", [this] { clickItem(20, Qt::ControlModifier); }, 20},
        {"a click on another item", [this] { clickItem(3); }, 3},
        {"Down", [this] { key(Qt::Key_Down); }, 10},
    };
    for (const KeepCase &c : cases) {
        clickItem(9);
        ASSERT_EQ(selectedRows(), std::vector<int> {9});
        c.act();
        EXPECT_EQ(selectedRows(), std::vector<int> {c.selected}) << c.what;
    }
}

// Render paints the key that the list shows selected, also after a Ctrl+click on it.
TEST_F(KeyListTest, RenderPaintsTheKeyStillSelectedAfterACtrlClick)
{
    clickItem(4);
    clickItem(4, Qt::ControlModifier);
    click(form->Button3);
    EXPECT_EQ(form->KeyHint->text(), "Rendered");
    EXPECT_EQ(KeyMap[140 + 320 * 22], 4);
}

} // namespace
