// The ISA-L inflater's zlib side: zlib reads every block header first, decodes the
// symbols ISA-L holds back, and takes a block over wherever the two might part. Each
// call gives zlib's own status; the ISA-L side decides what follows from it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <span>

#include "png_inflater.h"
#include "png_inflater_isal_buffers.h"

namespace vantile {
namespace isal_inflater {

// zlib's state after a block's header; it never writes output.
class BlockHeaderReader {
public:
    BlockHeaderReader() = default;
    ~BlockHeaderReader();
    BlockHeaderReader(const BlockHeaderReader&) = delete;
    BlockHeaderReader& operator=(const BlockHeaderReader&) = delete;

    // Sets zlib up for raw deflate, once: zlib's status.
    int Make();
    bool Made() const { return made_; }
    // The next Read begins a new header.
    void Forget() { started_ = false; }
    // Whether zlib is within a header that it has begun to read.
    bool Started() const { return started_; }
    // Reads on in the header of the block `kept` holds: Z_OK or zlib's failure.
    int Read(const KeptInput& kept);
    // Whether the last Read reached the header's end, and whether the block is the last.
    bool Whole() const { return whole_; }
    bool Last() const { return last_; }
    // The bit of the kept input where the whole header ends.
    std::uint64_t EndBit() const { return std::uint64_t(at_) * 8 - std::uint64_t(z_.data_type & 63); }

    // What zlib decoded of the block from a copy of this state.
    struct Tail {
        int result = Z_OK;     // Z_OK, or zlib's failure
        bool set_up = true;    // false where zlib's state could not be made
        std::size_t produced = 0;
        bool ended = false;    // the block ended, at bit `end_bit` of the kept input
        std::uint64_t end_bit = 0;
        bool filled = false;   // `out` is full
    };
    // Decodes the block into `out` from bit `from` of `kept` or, `from_header`, from
    // where the header ends; `history` is given only where a match reaches before
    // `out` (zlib then fails it as too far back).
    Tail DecodeTail(const KeptInput& kept, bool from_header, std::uint64_t from, std::span<const std::uint8_t> history,
                    std::span<std::uint8_t> out);

private:
    z_stream z_{};
    bool made_ = false;
    bool started_ = false;
    std::size_t at_ = 0;  // kept input zlib has taken
    bool whole_ = false;
    bool last_ = false;
};

// zlib as it takes over a block and the rest of the stream (raw deflate).
class ZlibTakeover {
public:
    ZlibTakeover() = default;
    ~ZlibTakeover();
    ZlibTakeover(const ZlibTakeover&) = delete;
    ZlibTakeover& operator=(const ZlibTakeover&) = delete;

    // Begins again at the block `kept` holds, after `history`; the first `skip` bytes
    // of output were handed out before and are dropped. `from` is the first byte of
    // `kept` still to be fed. zlib's status.
    int Begin(std::span<const std::uint8_t> history, const KeptInput& kept, std::uint64_t skip, std::size_t& from);
    // What one feed did: zlib's status or kZlibBlockEnded, the input used and, where a
    // block ended, the bit after it and whether it was the last.
    struct Fed {
        int status = Z_OK;
        std::size_t used = 0;
        std::uint64_t end_bit = 0;
        bool last = false;
    };
    // Feeds `in` until it is used, the room filled, a block ends or zlib stops.
    Fed Feed(Piece in, std::uint64_t& room, InflateSink& sink);
    // Copies zlib's window to `out`, which holds 32 KiB: zlib's status.
    int CopyWindow(std::uint8_t* out, std::size_t& size);

private:
    z_stream z_{};
    bool made_ = false;
    std::unique_ptr<std::uint8_t[]> block_;
    std::uint64_t skip_ = 0;  // output zlib gives again, dropped
};

}  // namespace isal_inflater
}  // namespace vantile
