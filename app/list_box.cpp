/*
 * Keeps a single-row list in which the program's own changes stay silent. Selection changes arrive
 * in selectionChanged, which emits UserSelectionChanged unless quiet_ is set. SetItemIndex sets it
 * for the length of its work, and reset clears the selection through SetItemIndex.
 * selectionCommand keeps the user's input from emptying the selection.
 */
#include "list_box.h"

#include <QItemSelectionModel>

namespace vantile {

ListBox::ListBox(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

int ListBox::ItemIndex() const {
    const QItemSelectionModel* selection = selectionModel();
    // Without a model the view has no selection model, which reads as nothing selected.
    if (selection == nullptr) return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::SetItemIndex(int row) {
    QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr) return;
    // The old value is put back at the end, not false, so a call inside another quiet stretch does
    // not end it early.
    const bool was_quiet = quiet_;
    quiet_ = true;
    // A row the model lacks, -1 among them, gives an invalid index and so clears the selection.
    const QModelIndex index = model()->index(row, 0);
    if (index.isValid()) {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clear();
        // Also keeps the view from making row 0 current when it next takes the focus.
        setCurrentIndex(QModelIndex());
    }
    quiet_ = was_quiet;
}

void ListBox::reset() {
    QListView::reset();
    SetItemIndex(-1);
}

void ListBox::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    if (uniformItemSizes())
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QListView::selectionChanged(selected, deselected);
    if (!quiet_) emit UserSelectionChanged();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
}

}  // namespace vantile
