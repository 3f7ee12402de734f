/*
 * Words the tooltips and shows those of list entries on request. An event filter on the list's
 * viewport turns the mouse position into a row, reads that row's colour and index from the model's
 * map and passes them to EntryToolTip. Nothing is kept between requests, so a tip tells the map's
 * state at that moment.
 */
#include "tooltips.h"

#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QToolTip>

#include "colour_list_model.h"
#include "controls/list_box.h"

namespace vantile {

namespace {

QString Channels(TColor colour) {
    return QStringLiteral("%1, %2, %3 (R, G, B)").arg(RedOf(colour)).arg(GreenOf(colour)).arg(BlueOf(colour));
}

class EntryTips : public QObject {
public:
    // The list owns the filter and deletes it with itself; the model is only borrowed and must be
    // there whenever a tip is asked for.
    EntryTips(ListBox* list, const ColourListModel* model) : QObject(list), list_(list), model_(model) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        // The filter sits on the viewport, so the event's position is already in the coordinates
        // indexAt expects.
        const QModelIndex index = list_->indexAt(help->pos());
        // The row is checked against the map as well, since it is the map that it indexes below.
        if (!index.isValid() || index.row() >= model_->Map().Count()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const int row = index.row();
        // Given the entry's rectangle, Qt hides the tip once the mouse leaves that entry.
        QToolTip::showText(help->globalPos(), EntryToolTip(model_->Map().EntryColour(row), model_->Map().EntryIndex(row)),
                           list_->viewport(), list_->visualRect(index));
        return true;
    }

private:
    ListBox* list_;
    const ColourListModel* model_;
};

}  // namespace

QString SwatchToolTip(int index) {
    return QStringLiteral("Palette index %1: %2").arg(index).arg(Channels(PaletteColour(index)));
}

QString EntryToolTip(TColor colour, int index) {
    return QStringLiteral("Colour %1, palette index %2").arg(Channels(colour)).arg(index);
}

QString PictureToolTip(const QString& file_name, int width, int height) {
    return QStringLiteral("%1, %2 × %3 pixels").arg(QFileInfo(file_name).fileName()).arg(width).arg(height);
}

void InstallEntryToolTips(ListBox* list, const ColourListModel* model) {
    list->viewport()->installEventFilter(new EntryTips(list, model));
}

}  // namespace vantile
