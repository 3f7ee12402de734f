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

std::size_t IdatStream::Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) {
    z_stream& z = state_->stream;
    std::size_t used = 0;
    while (used < input.size() && !ended_) {
        const std::size_t piece = std::min<std::size_t>(input.size() - used, std::numeric_limits<uInt>::max());
        const std::size_t out_room = static_cast<std::size_t>(std::min<std::uint64_t>(room, state_->output.size()));
        z.next_in = const_cast<Bytef*>(input.data() + used);
        z.avail_in = static_cast<uInt>(piece);
        z.next_out = state_->output.data();
        z.avail_out = static_cast<uInt>(out_room);
        const int status = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = out_room - z.avail_out;
        used += piece - z.avail_in;
        room -= produced;
        // With no room, "no progress" only means that the next step would write.
        if (out_room == 0 && status == Z_BUF_ERROR) break;
        if (status < 0 || status == Z_NEED_DICT) throw EPNGZLIBError(ZlibStatusText(status));
        if (produced > 0) sink.Take({state_->output.data(), produced});
        if (status == Z_STREAM_END) ended_ = true;
        // Input left over with no room: inflate stopped where it must write.
        if (out_room == 0 && z.avail_in > 0) break;
    }
    return used;
}

}  // namespace vantile
