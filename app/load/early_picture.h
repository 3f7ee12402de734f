// The picture named on the command line, read and made ready while the window is
// being made, where more than one core is allowed: the load then only shows it.
#pragma once

#include <QByteArray>
#include <future>
#include <memory>
#include <optional>

#include "load/new_picture.h"
#include "pipeline/picture.h"
#include "routes/file_watch.h"

namespace vantile {

class EarlyPicture {
public:
    // Starts reading `native_name` (a full name) on a thread of its own. Null on one
    // core or where no thread can start: the load then reads the file itself.
    static std::unique_ptr<EarlyPicture> Start(const QByteArray& native_name);
    EarlyPicture(const EarlyPicture&) = delete;
    EarlyPicture& operator=(const EarlyPicture&) = delete;
    // Waits for the thread, whose work refers to this object.
    ~EarlyPicture();

    const QByteArray& Name() const { return name_; }
    // Taken before the file was read, as a load takes it.
    const FileStamp& Stamp() const { return stamp_; }
    // Waits until the file is read and the new picture's parts are under way; rethrows
    // the read's failure. Then, once each: the source, and its parts (Wait() them).
    void Wait();
    Picture& Source() { return source_; }
    NewPicture& Made() { return *made_; }

private:
    explicit EarlyPicture(const QByteArray& native_name);

    QByteArray name_;
    FileStamp stamp_;
    Picture source_;
    std::optional<NewPicture> made_;
    std::future<void> read_;
};

}  // namespace vantile
