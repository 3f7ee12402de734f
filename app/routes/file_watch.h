// Watching the loaded file on disk, so a save in a paint program reloads it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>

#include <QFileSystemWatcher>
#include <QObject>

namespace vantile {

// What stat() says of a file, enough to tell one save from the next.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modified_ns = 0;
    long long changed_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at `path` (as the file system names it) now.
FileStamp StampOf(const QByteArray& path);

// One of the watch's waits: once started, it fires `ms` later unless stopped or
// started again first.
class WatchTimer {
public:
    virtual ~WatchTimer() = default;
    virtual void Start(int ms) = 0;
    virtual void Stop() = 0;
};

// Makes a wait that calls `fired` when it fires.
using WatchTimers = std::function<std::unique_ptr<WatchTimer>(std::function<void()> fired)>;

// Waits on QTimers owned by `owner`, run by its thread's event loop: what the program uses.
WatchTimers QtWatchTimers(QObject* owner);

// Watches one file and its folder, so a file written in place, renamed over or
// deleted and made again is all seen; and the nearest folder above it that is there,
// so a folder renamed away and made again is watched again. Runs on the thread that
// made it.
class FileWatch : public QObject {
    Q_OBJECT
public:
    // Half a second after the last write: most saves are over by then.
    static constexpr int kQuietMs = 500;
    // A file still for a second after its last write is no longer being written.
    static constexpr int kSettledMs = 1000;

    explicit FileWatch(QObject* parent = nullptr);

    // Waits with timers from `make` in place of QTimers, before the first Follow: a
    // test runs the watch on a clock of its own.
    void UseTimers(const WatchTimers& make);

    // Watches `path` (as the file system names it) from now on, as it was when `stamp`
    // was taken; whatever was pending for the file before is dropped.
    void Follow(const QByteArray& path, const FileStamp& stamp);
    // The file watched; empty before the first Follow.
    const QByteArray& Path() const { return path_; }
    // The reload after Changed() failed: StillBroken() follows once the file has
    // been still for kSettledMs, unless it changes again first.
    void ReloadFailed();

signals:
    // The file changed and has been still for kQuietMs.
    void Changed();
    // After a failed reload, the file has been still for kSettledMs.
    void StillBroken();

private:
    void Noticed();
    void Rewatch(const FileStamp& now);
    // Watches the folder now at the file's folder's name, and the nearest folder above it.
    void WatchFolder();
    // A change is handed out only while no dialog, box or menu is open.
    bool Postponed(WatchTimer& timer, int ms);

    QFileSystemWatcher watcher_;
    std::unique_ptr<WatchTimer> quiet_;
    std::unique_ptr<WatchTimer> settled_;
    QByteArray path_;
    QString folder_;          // the file's folder, as the watcher names it
    QString above_;           // the nearest folder above it that is there
    FileStamp folder_watched_;  // the folder the watcher's handle is on
    FileStamp seen_;
    FileStamp watched_;  // the file the watcher's handle is on
};

}  // namespace vantile
