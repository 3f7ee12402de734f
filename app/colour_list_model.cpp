/*
 * Serves the rows of a ColourMap to a view and keeps no text of its own: data() asks the map for
 * an entry's text each time. Reset and RemapEntry are the two ways to alter map_, and each tells
 * the views what they must reread, the whole model or one row.
 */
#include "colour_list_model.h"

#include <QSize>

namespace vantile {

ColourListModel::ColourListModel(int item_height, QObject* parent)
    : QAbstractListModel(parent), item_height_(item_height) {}

void ColourListModel::Reset(const std::function<void(ColourMap&)>& change) {
    beginResetModel();
    // A failure inside `change` must still end the reset, or the view stays detached.
    struct EndReset {
        ColourListModel* model;
        ~EndReset() { model->endResetModel(); }
    } end{this};
    change(map_);
}

void ColourListModel::RemapEntry(int position, int index) {
    map_.RemapEntry(position, index);
    // Unqualified, `index` is the parameter here, so the method needs `this->`.
    const QModelIndex row = this->index(position);
    emit dataChanged(row, row, {Qt::DisplayRole});
}

QModelIndex ColourListModel::index(int row, int column, const QModelIndex& parent) const {
    // The list is flat: a valid parent has no children, so it gets no index.
    if (row < 0 || row >= map_.Count() || column != 0 || parent.isValid()) return {};
    return createIndex(row, column);
}

int ColourListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : map_.Count(); }

QVariant ColourListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= map_.Count()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(map_.EntryText(index.row()));
        case Qt::SizeHintRole:
            // Width 1: the texts are short; the list never scrolls sideways.
            return QSize(1, item_height_);
        default:
            return {};
    }
}

}  // namespace vantile
