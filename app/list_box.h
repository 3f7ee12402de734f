// A single-selection list whose selection signal fires for the user's changes only.
#pragma once

#include <QListView>

namespace vantile {

class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    // The selected row, or -1 when none is selected.
    int ItemIndex() const;
    // Selects `row` (-1 for none) without emitting UserSelectionChanged.
    void SetItemIndex(int row);

    // After the rows are replaced no row is current either, so the first arrow key
    // selects the first entry, as it does in a list with nothing selected.
    void reset() override;

signals:
    // The user changed the selection, with the mouse or the keyboard.
    void UserSelectionChanged();

protected:
    // Rows are all one size, so a changed text moves no row: only that row is drawn
    // again, where QListView would lay out every row anew (a million for a large picture).
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // The user moves the selection but never clears it: a press below the last entry
    // and Ctrl with a click or Space on the selected one leave it as it is.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool quiet_ = false;  // set while the program changes the selection itself
};

}  // namespace vantile
