// The palette indexes that collecting a scan of colours gives, without keeping its list.
#pragma once

#include <array>
#include <cstdint>

#include "colour_map.h"
#include "colour_set.h"

namespace vantile {

// Takes the colours of a scan in order and tells the index that each one's entry
// has in a ColourMap that AddColour was given the same colours. Only the first
// ColourMap::kMatchedEntries distinct colours have their own index; every later
// one has kOverflowIndex, so all that is kept of the others is whether they were
// met: one bit per 24-bit colour, 2 MiB of pages handed out zeroed and touched
// only where colours land, until the first ones are all met.
class ScanIndexes {
public:
    ScanIndexes();

    // The index of the colour's entry once it has been added.
    int Add(TColor colour) {
        colour &= 0x00FFFFFF;
        const std::uint32_t& slot = recent_[Slot(colour)];
        // Once the first colours are all met, the table holds just them, each in a slot
        // of its own: any other colour has the overflow index, met before or not.
        if (firsts_only_)
            return (slot & (kCached | 0x00FFFFFF)) == (kCached | colour) ? static_cast<int>(slot >> 24 & 15)
                                                                         : ColourMap::kOverflowIndex;
        // A colour's index never changes during a scan, so answers can be kept: a
        // picture of a few hundred colours is then one cached lookup a pixel, with no
        // branch that depends on where one colour's run ends.
        if ((slot & (kCached | 0x00FFFFFF)) == (kCached | colour)) return static_cast<int>(slot >> 24 & 15);
        const int index = seen_.Insert(colour) ? AddNew(colour) : FoundIndex(colour);
        // The last first colour refills the table.
        if (!firsts_only_) recent_[Slot(colour)] = kCached | static_cast<std::uint32_t>(index) << 24 | colour;
        return index;
    }

    // The pixels in a row: a row's indexes fill the 16 hex digits of a line code.
    static constexpr int kRowPixels = 16;
    // Add of the colours of a row of kRowPixels pixels, each stored as its blue, green
    // and red bytes, left to right; their indexes as hex digits, the first pixel's on
    // top. Where every colour's answer is known, all 16 are looked up at once.
    std::uint64_t AddRow(const std::uint8_t* row);
    // AddRow one pixel at a time: the twin that the vector form is tested against.
    std::uint64_t AddRowPlain(const std::uint8_t* row);

private:
    static constexpr int kRecentBits = 12;
    static constexpr std::uint32_t kCached = 0x80000000u;
    std::size_t Slot(TColor colour) const { return (colour * multiplier_) >> (32 - kRecentBits); }
    // Fills the table with the first colours alone, unless no hash puts each in a slot of its own.
    void KeepJustTheFirst();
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
    ColourSet seen_;
    std::array<Quad, kQuads> first_;
    std::array<Quad, kQuads> first_index_{};  // index + 1 of each first colour, 0 where none
    int count_ = 0;  // distinct colours met, counted up to kMatchedEntries
    // kCached | index << 24 | colour of colours met lately, by a hash of the colour.
    std::array<std::uint32_t, std::size_t{1} << kRecentBits> recent_{};
    std::uint32_t multiplier_ = 0x9E3779B1u;  // of the hash
    bool firsts_only_ = false;                // recent_ holds the first colours and no others
};

}  // namespace vantile
