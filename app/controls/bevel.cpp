/*
 * Paints two full-width pixel rows from the palette itself; the frame shape and shadow set in the
 * constructor play no part in paintEvent.
 */
#include "controls/bevel.h"

#include <QPainter>

namespace vantile {

Bevel::Bevel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), palette().color(QPalette::Dark));
    painter.fillRect(QRect(0, 1, width(), 1), palette().color(QPalette::Light));
}

}  // namespace vantile
