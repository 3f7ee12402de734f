#include "routes/file_watch.h"

#include <sys/stat.h>

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace vantile {

namespace {
long long Nanoseconds(const timespec& time) { return time.tv_sec * 1000000000LL + time.tv_nsec; }

// The settled wait starts when the quiet one has fired.
constexpr int kSettledAfterQuietMs = FileWatch::kSettledMs - FileWatch::kQuietMs;

class QtWatchTimer final : public WatchTimer {
public:
    QtWatchTimer(QObject* owner, std::function<void()> fired) : timer_(new QTimer(owner)) {
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, owner, std::move(fired));
    }
    ~QtWatchTimer() override { delete timer_; }
    void Start(int ms) override { timer_->start(ms); }
    void Stop() override { timer_->stop(); }

private:
    QTimer* timer_;  // a child of the owner, so it runs on the owner's thread
};
}  // namespace

WatchTimers QtWatchTimers(QObject* owner) {
    return [owner](std::function<void()> fired) { return std::make_unique<QtWatchTimer>(owner, std::move(fired)); };
}

FileStamp StampOf(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

FileWatch::FileWatch(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::Noticed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::Noticed);
    UseTimers(QtWatchTimers(this));
}

void FileWatch::UseTimers(const WatchTimers& make) {
    quiet_ = make([this] {
        if (!Postponed(*quiet_, kQuietMs)) emit Changed();
    });
    settled_ = make([this] {
        if (!Postponed(*settled_, kSettledAfterQuietMs)) emit StillBroken();
    });
}

void FileWatch::Follow(const QByteArray& path, const FileStamp& stamp) {
    quiet_->Stop();
    settled_->Stop();
    if (path != path_) {
        if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
        if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
        path_ = path;
        folder_ = QFileInfo(QFile::decodeName(path)).absolutePath();
        above_.clear();
        watched_ = {};
        folder_watched_ = {};
    }
    WatchFolder();
    seen_ = stamp;
    Rewatch(StampOf(path_));
    // Written between the stamp and now: that change is noticed too.
    if (StampOf(path_) != seen_) Noticed();
}

void FileWatch::ReloadFailed() { settled_->Start(kSettledAfterQuietMs); }

void FileWatch::Noticed() {
    WatchFolder();
    const FileStamp now = StampOf(path_);
    Rewatch(now);
    // The folder also reports its other files, and reading the file touches its
    // access time: only a change of the file itself counts.
    if (now == seen_) return;
    seen_ = now;
    settled_->Stop();
    quiet_->Start(kQuietMs);
}

void FileWatch::Rewatch(const FileStamp& now) {
    // After a rename over it or a delete the watcher's handle is on a file gone.
    const QString file = QFile::decodeName(path_);
    const bool watching = watcher_.files().contains(file);
    if (watching && now.exists && now.inode == watched_.inode && now.device == watched_.device) return;
    if (watching) watcher_.removePath(file);
    watched_ = {};
    if (now.exists && watcher_.addPath(file)) watched_ = now;
}

void FileWatch::WatchFolder() {
    // The watcher's handle on a folder follows it when it is renamed, and says nothing:
    // the folder above sees the rename, and the folder at the name is watched anew.
    const FileStamp folder_now = StampOf(QFile::encodeName(folder_));
    const bool on_folder = watcher_.directories().contains(folder_) && folder_now.exists &&
                           folder_now.inode == folder_watched_.inode && folder_now.device == folder_watched_.device;
    bool rearmed = false;
    if (!on_folder) {
        if (watcher_.directories().contains(folder_)) watcher_.removePath(folder_);
        folder_watched_ = {};
        if (folder_now.exists && watcher_.addPath(folder_)) {
            folder_watched_ = folder_now;
            rearmed = true;
        }
    }
    // The folder above sees the folder renamed; while it is gone, the nearest one above
    // that is there sees it made again.
    QString above = QFileInfo(folder_).path();
    while (above != u'/' && !QFileInfo(above).isDir()) above = QFileInfo(above).path();
    if (above == folder_) above.clear();
    if (above != above_) {
        if (!above_.isEmpty()) watcher_.removePath(above_);
        above_ = above;
        if (!above_.isEmpty()) watcher_.addPath(above_);
    }
    // Made again, perhaps with the file in it already.
    if (rearmed) Rewatch(StampOf(path_));
}

bool FileWatch::Postponed(WatchTimer& timer, int ms) {
    // A reload never runs inside another window's modal loop.
    if (QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr) return false;
    timer.Start(ms);
    return true;
}

}  // namespace vantile
