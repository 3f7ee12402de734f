// A block's own code tables, read here where zlib would plainly accept them: the
// header of a block with its own codes, whole in the kept input, every code set
// complete. zlib then need not read the header, nor decode what ISA-L holds back;
// anything else (another block type, a header cut by the input's end, an incomplete
// or over-full set, a repeat with nothing before it or past the end) goes to zlib,
// which meets it by its own rules.
#pragma once

#include <cstdint>
#include <span>

#include "png_inflater_isal_buffers.h"

namespace vantile {
namespace isal_inflater {

class BlockCodes {
public:
    // Reads the header of the block `kept` holds, from bit kept.bit of its first
    // byte: true where it is whole and sound, the codes then set.
    bool Read(const KeptInput& kept);
    bool Last() const { return last_; }
    // The bit of the kept input where the header ends.
    std::uint64_t EndBit() const { return end_bit_; }
    // The farthest back a match of the block can reach: the largest distance of its
    // last distance symbol with a code.
    std::size_t MaxDistance() const { return max_distance_; }

    // What the codes decoded of the block, as zlib would.
    struct Tail {
        bool fault = false;   // a distance reaches past the history: zlib shows the fault
        std::size_t produced = 0;
        bool ended = false;   // the block ended, at bit `end_bit` of the kept input
        std::uint64_t end_bit = 0;
        bool filled = false;  // `out` is full
    };
    // Decodes every symbol whose bits `kept` holds from bit `from`, into `out`, after
    // `history`, which holds the 32 KiB before it.
    Tail Decode(const KeptInput& kept, std::uint64_t from, std::span<const std::uint8_t> history,
                std::span<std::uint8_t> out) const;

private:
    // A canonical code: how many codes of each length, and the symbols by code.
    struct Code {
        std::uint16_t count[16];
        std::uint16_t symbol[288];
        // Makes the code from `lengths`: false unless the set is complete.
        bool Make(const std::uint8_t* lengths, int symbols);
    };

    bool last_ = false;
    std::uint64_t end_bit_ = 0;
    std::size_t max_distance_ = 0;
    Code literals_{};
    Code distances_{};
};

}  // namespace isal_inflater
}  // namespace vantile
