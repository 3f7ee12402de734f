#include "routes/drop_target.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace vantile {

QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir()) return path;
    }
    return {};
}

DropTarget::DropTarget(QWidget* window) : QObject(window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // Widgets that take drops of their own (the text pane's viewport) would see them first.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
}

void DropTarget::Cover(QWidget* widget) {
    if (widget->acceptDrops()) widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    const QString file = DroppedFile(drag->mimeData());
    if (file.isEmpty()) {
        // A drag made inside the window (text moved in the pane) stays the widget's own.
        if (drag->source() != nullptr) return false;
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(this, [this, file] { emit FileDropped(file); }, Qt::QueuedConnection);
    return true;
}

}  // namespace vantile
