/*
 * Once an item is selected, turns a command that would only take the selection away into no
 * change; other commands pass as Qt's list made them.
 */
#include "tlistbox.h"

TListBox::TListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex &index,
                                                               const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    const QItemSelectionModel *selection = selectionModel();
    if (!selection || !selection->hasSelection())
        return command;
    const bool selects = index.isValid()
        && ((command & QItemSelectionModel::Select)
            || ((command & QItemSelectionModel::Toggle) && !selection->isSelected(index)));
    const bool takesAway = (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Clear))
        || ((command & QItemSelectionModel::Toggle) && selection->isSelected(index));
    // Ctrl+click on the selected item only toggles it off and is dropped; a plain click on another
    // item carries Clear and Select together and must pass.
    return takesAway && !selects ? QItemSelectionModel::NoUpdate : command;
}
