/*
 * Holds a picture beside the QImage made from it and paints that image, sized by FitPictureRect,
 * from the widget's top-left corner. Each setter replaces the two together, then schedules a
 * repaint and emits PictureChanged.
 */
#include "picture_view.h"

#include <QPainter>

#include "fit_picture_rect.h"
#include "picture_bridge.h"

namespace vantile {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Paints only its picture; the window's background shows everywhere else.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
}

void PictureView::SetPicture(const Picture& picture) { SetPicture(Picture(picture)); }

void PictureView::SetPicture(Picture&& picture) {
    picture_ = std::move(picture);
    ToQImage(picture_, image_);
    update();
    emit PictureChanged();
}

// Skips ToQImage, so drawn must already show picture: DrawnRect takes its size from picture_,
// while paintEvent stretches image_ over that rectangle.
void PictureView::SetPicture(Picture&& picture, QImage&& drawn) {
    picture_ = std::move(picture);
    image_ = std::move(drawn);
    update();
    emit PictureChanged();
}

QRect PictureView::DrawnRect() const {
    if (!HasPicture()) return {};
    const DrawnSize size = FitPictureRect(picture_.Width(), picture_.Height(), width(), height());
    return QRect(0, 0, size.width, size.height);
}

void PictureView::paintEvent(QPaintEvent*) {
    const QRect target = DrawnRect();
    if (target.isEmpty()) return;
    QPainter painter(this);
    // Nearest-neighbour: every picture pixel shows as a solid block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image_);
}

}  // namespace vantile
