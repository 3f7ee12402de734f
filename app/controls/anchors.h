// Keeps each child of a client area at its distance from the sides it is anchored to.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace vantile {

// Reads each direct child's "Anchors" property ("left,top,right,bottom", any of
// them) and its geometry, both as laid out for an area of `design_size`.
// Whenever the area is resized by dx x dy, a child anchored right and left widens
// by dx, anchored right only moves by dx; likewise bottom and top with dy.
class AnchorLayer : public QObject {
    Q_OBJECT
public:
    AnchorLayer(QWidget* area, QSize design_size);

    // Puts every anchored child where it belongs for the area's current size.
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchored {
        QWidget* widget;
        QRect design;
        bool left, top, right, bottom;
    };
    QWidget* area_;
    QSize design_size_;
    QList<Anchored> children_;
};

}  // namespace vantile
