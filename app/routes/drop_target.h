// Files dropped anywhere on a window: the first local file is taken, anything else refused.
#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

namespace vantile {

// The first local file (not a folder) among the dragged URLs; empty when there is none.
QString DroppedFile(const QMimeData* data);

class DropTarget : public QObject {
    Q_OBJECT
public:
    // Takes the drags over `window` and every widget in it; the window owns the target.
    explicit DropTarget(QWidget* window);
    // Takes the drags over `widget`, made in the window later, and every widget in it.
    void Cover(QWidget* widget);

signals:
    // A file was dropped; emitted once the drop is over, so the drag source is never kept waiting.
    void FileDropped(const QString& file_name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vantile
