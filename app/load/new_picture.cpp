#include "load/new_picture.h"

#include <sched.h>

#include <cstdint>
#include <system_error>

#include "pipeline/line_text.h"
#include "controls/picture_bridge.h"

namespace vantile {

namespace {
// A picture this small is done sooner than a thread starts: its parts are made on
// the calling thread, when they are waited for.
constexpr std::int64_t kPixelsWorthThreads = 64 * 1024;

// std::async, or where no thread can start (a pids limit, RLIMIT_NPROC) the part is
// made on the calling thread when it is waited for.
template <class Part>
auto Beside(std::launch how, Part part) -> std::future<decltype(part())> {
    try {
        return std::async(how, part);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, part);
    }
}

}  // namespace

bool MoreThanOneCore() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) > 1;
}

NewPicture::NewPicture(const Picture& source, bool drawn) {
    const std::launch beside = std::int64_t{source.Width()} * source.Height() >= kPixelsWorthThreads &&
                                       MoreThanOneCore()
                                   ? std::launch::async
                                   : std::launch::deferred;
    map_future_ = Beside(beside, [&source] {
        ColourMap collected;
        CollectColours(source, collected);
        return collected;
    });
    if (drawn) source_image_future_ = Beside(beside, [&source] { return ToQImage(source); });
    mapped_ = MapCollected(source);
    if (drawn) mapped_image_future_ = Beside(beside, [this] { return ToQImage(mapped_.picture); });
    if (mapped_.codes) lines_ = LinesText(*mapped_.codes);
}

void NewPicture::Wait() {
    // Every part is waited for before a failure is passed on.
    if (map_future_.valid()) map_future_.wait();
    if (source_image_future_.valid()) source_image_future_.wait();
    if (mapped_image_future_.valid()) mapped_image_future_.wait();
    if (map_future_.valid()) map_ = map_future_.get();
    if (source_image_future_.valid()) source_image_ = source_image_future_.get();
    if (mapped_image_future_.valid()) mapped_image_ = mapped_image_future_.get();
}

}  // namespace vantile
