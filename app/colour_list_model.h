// The list model behind ColourList: the ColourMap, one entry text per row, made on demand.
#pragma once

#include <functional>

#include <QAbstractListModel>

#include "colour/colour_map.h"

namespace vantile {

class ColourListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Rows are `item_height` pixels high, all of them.
    explicit ColourListModel(int item_height, QObject* parent = nullptr);

    // The map the rows show.
    const ColourMap& Map() const { return map_; }
    // Runs `change` on the map as one model reset (views drop their selection).
    void Reset(const std::function<void(ColourMap&)>& change);
    // RemapEntry on the map; only that row's text changes.
    void RemapEntry(int position, int index);

    // The list lays out every row through index(); made here with no virtual calls.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    ColourMap map_;
    int item_height_;
};

}  // namespace vantile
