#include "spin_window.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>

#include "preview/spin_image.h"
#include "picture_view.h"

namespace vantile {

namespace {
constexpr int kStartSide = 400;
}  // namespace

SpinWindow::SpinWindow(const PictureView* mapped, std::function<QString()> file_name, QWidget* main_window)
    : QWidget(main_window, Qt::Window), mapped_(mapped), file_name_(std::move(file_name)) {
    setObjectName(QStringLiteral("SpinPreview"));
    // The main window's close ends the program; this one's does not.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kStartSide, kStartSide);
    // Drawn in the same pass as the view that holds the new mapped picture.
    connect(mapped_, &PictureView::PictureChanged, this, &SpinWindow::Follow);
    main_window->installEventFilter(this);
    Follow();
}

int SpinWindow::DiscSize() const {
    const qreal ratio = devicePixelRatioF();
    return std::max(0, static_cast<int>(std::min(width(), height()) * ratio));
}

QRect SpinWindow::DiscRect() const {
    const int side = std::min(width(), height());
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

void SpinWindow::Follow() {
    const QString file = file_name_();
    setWindowTitle(file.isEmpty() ? QStringLiteral("Spin preview")
                                  : QStringLiteral("Spin preview - ") + QFileInfo(file).fileName());
    stale_ = true;
    update();
}

void SpinWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Window);
    const int side = DiscSize();
    if (stale_ || drawn_.width() != side) {
        // Made at the disc's own size: every screen pixel is one of the picture's
        // cells, as in the command's file, with the window's colour round the disc.
        const RgbImage spin = SpinImage(mapped_->GetPicture(), side, kDefaultSpinHub,
                                        {static_cast<std::uint8_t>(background.red()),
                                         static_cast<std::uint8_t>(background.green()),
                                         static_cast<std::uint8_t>(background.blue())});
        drawn_ = QImage(spin.rgb.data(), side, side, 3 * side, QImage::Format_RGB888).copy();
        drawn_.setDevicePixelRatio(devicePixelRatioF());
        stale_ = false;
    }
    painter.fillRect(rect(), background);
    if (side > 0) painter.drawImage(DiscRect().topLeft(), drawn_);
}

bool SpinWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Close) close();
    return QWidget::eventFilter(watched, event);
}

}  // namespace vantile
