#include "copy_out/spin_window.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>

#include "controls/picture_view.h"

namespace vantile {

namespace {
constexpr int kStartSide = 400;
// The index the window gives what lies round the disc: the one after the file's 17.
constexpr std::uint8_t kAround = kBlackIndex + 1;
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
        if (!layout_ || layout_->Size() != side) layout_.emplace(side, kDefaultSpinHub);
        const PaletteImage spin = layout_->Draw(mapped_->GetPicture(), kAround);
        QList<QRgb> table;
        for (const Rgb& c : ImageColours(spin.colours)) table.append(qRgb(c.red, c.green, c.blue));
        table.append(background.rgb());
        QImage indexed(spin.indexes.data(), side, side, side, QImage::Format_Indexed8);
        indexed.setColorTable(table);
        drawn_ = indexed.convertToFormat(QImage::Format_RGB32);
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
