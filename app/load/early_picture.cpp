/*
 * Reads a picture on a second thread and then starts NewPicture on it; Wait passes on the read's
 * exception, and the destructor waits if Wait was not called.
 */
#include "load/early_picture.h"

#include <system_error>

#include "controls/picture_view.h"
#include "pipeline/load_picture.h"

namespace vantile {

EarlyPicture::EarlyPicture(const QByteArray& native_name) : name_(native_name), stamp_(StampOf(native_name)) {}

std::unique_ptr<EarlyPicture> EarlyPicture::Start(const QByteArray& native_name) {
    // On one core the thread would only take turns with the window's making.
    if (native_name.isEmpty() || !MoreThanOneCore()) return nullptr;
    std::unique_ptr<EarlyPicture> early(new EarlyPicture(native_name));
    // A plain pointer will do: the object stays put on the heap while the unique_ptr moves.
    EarlyPicture* self = early.get();
    try {
        early->read_ = std::async(std::launch::async, [self] {
            self->source_ = LoadSourcePicture(self->name_.toStdString());
            // The parts are made from source_ by reference, so the read must be finished first.
            self->made_.emplace(self->source_, PictureView::NeedsImage(self->source_));
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return early;
}

EarlyPicture::~EarlyPicture() {
    if (read_.valid()) read_.wait();
}

void EarlyPicture::Wait() { read_.get(); }

}  // namespace vantile
