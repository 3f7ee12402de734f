// A single-selection list whose selection signal fires for the user's changes only.
#pragma once

#include <QTableView>

namespace vantile {

// One column of rows all one height. A QListView lays out every row when its rows are
// replaced (a million for a large picture); a table's fixed-size rows cost nothing to
// lay out. Keys, the scroll bar and the look are those of a list.
class ListBox : public QTableView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    // The selected row, or -1 when none is selected.
    int ItemIndex() const;
    // Selects `row` (-1 for none) without emitting UserSelectionChanged.
    void SetItemIndex(int row);

    // Every row is ItemHeight pixels high (13 unless the layout says otherwise).
    bool uniformItemSizes() const { return true; }
    // Public, as in a list view.
    using QTableView::sizeHintForRow;

    // After the rows are replaced no row is current either, so the first arrow key
    // selects the first entry, as it does in a list with nothing selected.
    void reset() override;
    // Scrolls with the scroll bar already set for the rows there are.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // The user changed the selection, with the mouse or the keyboard.
    void UserSelectionChanged();

protected:
    bool event(QEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // The user moves the selection but never clears it: a press below the last entry
    // and Ctrl with a click or Space on the selected one leave it as it is.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void AlignTopRow();

    bool quiet_ = false;  // set while the program changes the selection itself
};

}  // namespace vantile
