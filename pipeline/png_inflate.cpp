#include "png_inflate.h"

#include <limits>

#include "failures.h"

namespace vantile {

namespace {

class DropSink final : public InflateSink {
public:
    void Take(std::span<const std::uint8_t>) override {}
};

}  // namespace

IdatStream::IdatStream(InflateBackend backend) : inflater_(MakeInflater(backend)) {}

IdatStream::~IdatStream() = default;

void IdatStream::Inflate(std::span<const std::uint8_t> input, InflateSink* sink) {
    if (ended_ || input.empty()) return;
    DropSink drop;
    const InflateStatus status =
        inflater_->Inflate(input, std::numeric_limits<std::uint64_t>::max(), sink ? *sink : drop);
    if (IsFailure(status)) throw EPNGZLIBError(InflateStatusText(status));
    ended_ = status == InflateStatus::kStreamEnd;
}

}  // namespace vantile
