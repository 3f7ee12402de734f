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
        // All 16 candidates compared at once (unused ones hold no 24-bit colour); at
        // most one matches, so or-ing the matching lanes' index + 1 gives its index.
        Quad hit{};
        for (int q = 0; q < kQuads; ++q) hit |= (first_[q] == colour) & first_index_[q];
        const std::uint32_t found = hit[0] | hit[1] | hit[2] | hit[3];
        return found == 0 ? ColourMap::kOverflowIndex : static_cast<int>(found - 1);
    }

    // Four lanes, one vector register on most processors.
    using Quad = std::uint32_t __attribute__((vector_size(4 * sizeof(std::uint32_t))));
    static constexpr int kQuads = 4;
    std::unique_ptr<std::uint64_t[], FreeWords> seen_;
    std::array<Quad, kQuads> first_;
    std::array<Quad, kQuads> first_index_{};  // index + 1 of each first colour, 0 where none
    int count_ = 0;  // distinct colours met, counted up to kMatchedEntries
};

}  // namespace vantile
