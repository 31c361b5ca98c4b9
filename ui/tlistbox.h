#pragma once

#include <QListWidget>

// A list box with one item selectable at a time, whose selection stays once made: a click or
// a key selects an item, and nothing but the selection of another item replaces it. Qt's own
// single-selection list lets Ctrl+click and Ctrl+Space take the selection away, which leaves
// the list pointing at an item that is no longer selected. The program itself may still clear
// the selection.
class TListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit TListBox(QWidget *parent = nullptr);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
};
