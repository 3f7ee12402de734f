// zlib's side of the inflaters: its statuses by name, and one inflate call of a given
// room driven over a small output block. The ISA-L inflater leans on it too.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <span>

#include "png_inflater.h"

namespace vantile {

InflateStatus FromZlibStatus(int status);

// Feeds all of `input` to `z` as one inflate(Z_NO_FLUSH) call whose output room is
// `skip` + `room` bytes, in pieces of `block`: the first `skip` bytes of output are
// dropped (they were handed out before), the rest go to `sink`. Both counts go down
// by what was used. Returns zlib's status; Z_OK when the input or the room is used up;
// with `stop_at_block_end`, kZlibBlockEnded where a deflate block ends (raw streams).
inline constexpr int kZlibBlockEnded = 1000;
int InflateAsOneCall(z_stream& z, std::span<const std::uint8_t> input, std::uint64_t& skip,
                     std::uint64_t& room, std::span<std::uint8_t> block, InflateSink& sink,
                     bool stop_at_block_end = false);

std::unique_ptr<Inflater> MakeZlibInflater();
#if VANTILE_HAVE_ISAL
std::unique_ptr<Inflater> MakeIsalInflater();
#endif

}  // namespace vantile
