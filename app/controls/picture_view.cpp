#include "controls/picture_view.h"

#include <QPainter>

#include "controls/fit_picture_rect.h"
#include "controls/picture_bridge.h"

namespace vantile {

bool PictureView::NeedsImage(const Picture& picture) {
    // An image of its own holds 4 more bytes a pixel (8 MiB for the two views of a
    // 16 x 65535 picture); rows of a width that is no multiple of 4 pixels QImage
    // cannot take in place.
    return picture.Transparent || picture.Width() % 4 != 0;
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Paints only its picture; the window's background shows everywhere else.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
}

void PictureView::SetPicture(const Picture& picture) { SetPicture(Picture(picture)); }

void PictureView::SetPicture(Picture&& picture) {
    picture_ = std::move(picture);
    if (NeedsImage(picture_))
        ToQImage(picture_, image_);
    else
        image_ = QImage();
    update();
    emit PictureChanged();
}

void PictureView::SetPicture(Picture&& picture, QImage&& drawn) {
    picture_ = std::move(picture);
    image_ = NeedsImage(picture_) ? std::move(drawn) : QImage();
    if (NeedsImage(picture_) && image_.isNull()) ToQImage(picture_, image_);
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
    if (!image_.isNull()) {
        painter.drawImage(target, image_);
        return;
    }
    // Blue, green, red: the bytes of a pixel as the picture keeps them.
    const QImage pixels(reinterpret_cast<const uchar*>(picture_.ScanLine(0)), picture_.Width(), picture_.Height(),
                        qsizetype{picture_.Width()} * 3, QImage::Format_BGR888);
    painter.drawImage(target, pixels);
}

}  // namespace vantile
