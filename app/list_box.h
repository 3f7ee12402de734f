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
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // The user moves the selection but never clears it: a press below the last entry
    // and Ctrl with a click or Space on the selected one leave it as it is.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    bool quiet_ = false;  // set while the program changes the selection itself
};

}  // namespace vantile
