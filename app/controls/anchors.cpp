/*
 * Records the design geometry of the anchored children once, at construction, and works out their
 * places from it at each resize of the area. The layer is a child object of the area, which
 * therefore owns it.
 */
#include "controls/anchors.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace vantile {

AnchorLayer::AnchorLayer(QWidget* area, QSize design_size)
    : QObject(area), area_(area), design_size_(design_size) {
    for (QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant anchors = child->property("Anchors");
        if (!anchors.isValid()) continue;
        const QStringList sides = anchors.toString().split(u',', Qt::SkipEmptyParts);
        auto has = [&](const char* side) { return sides.contains(QLatin1String(side)); };
        children_.append({child, child->geometry(), has("left"), has("top"), has("right"), has("bottom")});
    }
    area->installEventFilter(this);
}

void AnchorLayer::Apply() {
    const int dx = area_->width() - design_size_.width();
    const int dy = area_->height() - design_size_.height();
    for (const Anchored& a : children_) {
        // Starts from the design rectangle, not the current one, so that resizes do not add up.
        // With a design width of 300 and an area now 340 wide, dx is 40 however many steps led
        // there.
        QRect r = a.design;
        if (a.right) {
            if (a.left) r.setWidth(r.width() + dx);
            else r.translate(dx, 0);
        }
        if (a.bottom) {
            if (a.top) r.setHeight(r.height() + dy);
            else r.translate(0, dy);
        }
        a.widget->setGeometry(r);
    }
}

bool AnchorLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) Apply();
    // False lets the area go on to handle the event itself.
    return false;
}

}  // namespace vantile
