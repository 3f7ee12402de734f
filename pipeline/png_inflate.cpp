/*
 * Runs one zlib stream through an inflater that is parked in a per-thread slot between streams
 * while the keeper count is not zero: the constructor moves it out, and the destructor resets it
 * and puts it back.
 */
#include "png_inflate.h"

#include "failures.h"

namespace vantile {

namespace {

// One inflater of each backend, kept between the streams of a thread.
struct KeptInflaters {
    int keepers = 0;
    std::unique_ptr<Inflater> spare[2];
};
thread_local KeptInflaters kept;

std::size_t Slot(InflateBackend backend) { return backend == InflateBackend::kZlib ? 0 : 1; }

}  // namespace

void KeepInflaters(bool keep) {
    kept.keepers += keep ? 1 : -1;
    if (kept.keepers == 0)
        for (auto& spare : kept.spare) spare.reset();
}

IdatStream::IdatStream(InflateBackend backend)
    : backend_(backend), inflater_(std::move(kept.spare[Slot(backend)])) {
    // The slot is also empty while another live stream on this thread holds its inflater.
    if (!inflater_) inflater_ = MakeInflater(backend);
}

IdatStream::~IdatStream() {
    if (kept.keepers == 0) return;
    inflater_->Reset();
    kept.spare[Slot(backend_)] = std::move(inflater_);
}

std::size_t IdatStream::Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) {
    if (ended_) return 0;
    const InflateStep step = inflater_->Inflate(input, room, sink);
    if (IsFailure(step.status)) throw EPNGZLIBError(InflateStatusText(step.status));
    // From here on Inflate returns 0 without touching the inflater.
    ended_ = step.status == InflateStatus::kStreamEnd;
    return step.used;
}

}  // namespace vantile
