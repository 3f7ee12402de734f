#include "controls/list_box.h"

#include <QDynamicPropertyChangeEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace vantile {

namespace {
constexpr int kDefaultItemHeight = 13;
}  // namespace

ListBox::ListBox(QWidget* parent) : QTableView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A list's settings where a table's differ.
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kDefaultItemHeight);
}

int ListBox::ItemIndex() const {
    const QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr) return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListBox::SetItemIndex(int row) {
    QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr) return;
    const bool was_quiet = quiet_;
    quiet_ = true;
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
    QTableView::reset();
    SetItemIndex(-1);
}

void ListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
    executeDelayedItemsLayout();
    QTableView::scrollTo(index, hint);
}

bool ListBox::event(QEvent* event) {
    // The layout stores the row height as the property ItemHeight.
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "ItemHeight") {
        const QVariant height = property("ItemHeight");
        if (height.isValid() && height.toInt() > 0) verticalHeader()->setDefaultSectionSize(height.toInt());
    }
    return QTableView::event(event);
}

void ListBox::initViewItemOption(QStyleOptionViewItem* option) const {
    // A list's item options: a table always highlights the whole cell and sizes no icon.
    QTableView::initViewItemOption(option);
    option->showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
    if (!iconSize().isValid()) {
        const int icon = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
        option->decorationSize = QSize(icon, icon);
    }
    option->decorationPosition = QStyleOptionViewItem::Left;
}

QModelIndex ListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const int count = model() == nullptr ? 0 : model()->rowCount(rootIndex());
    const QModelIndex current = currentIndex();
    if (count == 0 || !current.isValid()) return QTableView::moveCursor(cursorAction, modifiers);
    // Home and End go to the first and last entry, as Ctrl+Home and Ctrl+End do in a table;
    // a page is the rows the box shows whole, less one, counted from the current entry
    // wherever the list is scrolled.
    const int page = std::max(0, viewport()->height() / verticalHeader()->defaultSectionSize() - 1);
    switch (cursorAction) {
        case MoveHome: return model()->index(0, 0, rootIndex());
        case MoveEnd: return model()->index(count - 1, 0, rootIndex());
        case MovePageUp: return model()->index(std::max(0, current.row() - page), 0, rootIndex());
        case MovePageDown: return model()->index(std::min(count - 1, current.row() + page), 0, rootIndex());
        default: return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void ListBox::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    AlignTopRow();
}

void ListBox::updateGeometries() {
    QTableView::updateGeometries();
    AlignTopRow();
}

void ListBox::AlignTopRow() {
    // Scrolled to the end, a table puts its last row at the bottom edge and cuts the top
    // one; a list keeps the top row whole, as everywhere else.
    if (verticalScrollMode() != ScrollPerItem || model() == nullptr || model()->rowCount(rootIndex()) == 0) return;
    QHeaderView* rows = verticalHeader();
    const int top = rows->sectionPosition(verticalScrollBar()->value());
    if (top < 0 || rows->offset() == top) return;
    rows->setOffset(top);
    viewport()->update();
}

void ListBox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (!quiet_) emit UserSelectionChanged();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
}

}  // namespace vantile
