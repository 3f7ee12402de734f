// The palette indexes that collecting a scan of colours gives, without keeping its list.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "colour_map.h"

namespace vantile {

// Takes the colours of a scan in order and tells the index that each one's entry
// has in a ColourMap that AddColour was given the same colours. Only the first
// ColourMap::kMatchedEntries distinct colours have their own index; every later
// one has kOverflowIndex, so all that is kept of the others is whether they were
// met: one bit per 24-bit colour, 2 MiB of pages handed out zeroed and touched
// only where colours land.
class ScanIndexes {
public:
    ScanIndexes();

    // The index of the colour's entry once it has been added.
    int Add(TColor colour) {
        colour &= 0x00FFFFFF;
        std::uint64_t& word = seen_[colour >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (colour & 63);
        if ((word & bit) == 0) {
            word |= bit;
            return AddNew(colour);
        }
        return FoundIndex(colour);
    }

private:
    struct FreeWords {
        void operator()(std::uint64_t* words) const { std::free(words); }
    };

    int AddNew(TColor colour);
    int FoundIndex(TColor colour) const {
        // At most 15 candidates, compared all at once; unused ones hold no 24-bit colour.
        unsigned match = 0;
        for (int k = 0; k < kFirstSlots; ++k) match |= static_cast<unsigned>(first_[k] == colour) << k;
        return match == 0 ? ColourMap::kOverflowIndex : first_index_[__builtin_ctz(match)];
    }

    static constexpr int kFirstSlots = 16;
    std::unique_ptr<std::uint64_t[], FreeWords> seen_;
    std::array<TColor, kFirstSlots> first_;
    std::array<std::int8_t, kFirstSlots> first_index_{};
    int count_ = 0;  // distinct colours met, counted up to kMatchedEntries
};

}  // namespace vantile
