#include "png_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "failures.h"

namespace vantile {

namespace {

// A large output block keeps inflate on its fast path; a row-sized one would
// drop it onto the slow, byte-checked path for narrow pictures.
constexpr std::size_t kOutputBlock = 64 * 1024;

}  // namespace

struct IdatStream::State {
    z_stream stream{};
    std::vector<std::uint8_t> output = std::vector<std::uint8_t>(kOutputBlock);
};

IdatStream::IdatStream() : state_(std::make_unique<State>()) {
    const int status = inflateInit(&state_->stream);
    if (status != Z_OK) throw EPNGZLIBError(ZlibStatusText(status));
}

IdatStream::~IdatStream() { inflateEnd(&state_->stream); }

void IdatStream::Inflate(std::span<const std::uint8_t> input, InflateSink* sink) {
    z_stream& z = state_->stream;
    while (!input.empty() && !ended_) {
        const std::size_t piece = std::min<std::size_t>(input.size(), std::numeric_limits<uInt>::max());
        z.next_in = const_cast<Bytef*>(input.data());
        z.avail_in = static_cast<uInt>(piece);
        while (z.avail_in > 0) {
            z.next_out = state_->output.data();
            z.avail_out = static_cast<uInt>(state_->output.size());
            const int status = inflate(&z, Z_NO_FLUSH);
            const std::size_t produced = state_->output.size() - z.avail_out;
            if (status < 0 || status == Z_NEED_DICT) throw EPNGZLIBError(ZlibStatusText(status));
            if (produced > 0 && sink) sink->Take({state_->output.data(), produced});
            if (status == Z_STREAM_END) {
                ended_ = true;
                break;
            }
        }
        input = input.subspan(piece);
    }
}

}  // namespace vantile
