#include "png_inflate.h"

#include "failures.h"

namespace vantile {

IdatStream::IdatStream(InflateBackend backend) : inflater_(MakeInflater(backend)) {}

IdatStream::~IdatStream() = default;

std::size_t IdatStream::Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) {
    if (ended_) return 0;
    const InflateStep step = inflater_->Inflate(input, room, sink);
    if (IsFailure(step.status)) throw EPNGZLIBError(InflateStatusText(step.status));
    ended_ = step.status == InflateStatus::kStreamEnd;
    return step.used;
}

}  // namespace vantile
