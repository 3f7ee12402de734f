// A set of 24-bit colours: a small table while there are few, then one bit each.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "palette.h"

namespace vantile {

// The first kFewColours colours go into a table of 16 KiB; from then on every
// colour has its bit among 2 MiB, pages handed out zeroed and touched only where
// colours land. A picture of a few hundred colours thus touches a few pages, and
// one of a million never searches a table.
class ColourSet {
public:
    ColourSet() = default;
    ColourSet(const ColourSet& other);
    ColourSet& operator=(const ColourSet& other);
    ColourSet(ColourSet&&) noexcept = default;
    ColourSet& operator=(ColourSet&&) noexcept = default;

    // True when the colour is in the set.
    bool Contains(TColor colour) const {
        colour &= kColourMask;
        if (words_) {
            const std::uint32_t bit = BitOf(colour);
            return (words_[bit >> 6] >> (bit & 63) & 1) != 0;
        }
        return few_ && few_[FewSlot(colour)] != 0;
    }
    // Puts the colour in; true when it was not there before.
    bool Insert(TColor colour) {
        colour &= kColourMask;
        if (!words_) return InsertFew(colour);
        const std::uint32_t bit = BitOf(colour);
        std::uint64_t& word = words_[bit >> 6];
        const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
        if ((word & mask) != 0) return false;
        word |= mask;
        return true;
    }
    // Asks for the colour's bit ahead of use: colours far apart miss the cache.
    void Prefetch(TColor colour) const {
        if (words_) __builtin_prefetch(&words_[BitOf(colour & kColourMask) >> 6]);
    }
    // Empties the set and gives its memory back.
    void Clear();

    // Colours held in the small table before the bits take over.
    static constexpr std::size_t kFewColours = 2048;

private:
    template <typename T>
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    static constexpr TColor kColourMask = 0x00FFFFFF;
    static constexpr std::uint32_t kOccupied = 0x80000000u;
    static constexpr int kFewBits = 12;  // slots: twice kFewColours
    static constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;

    // Bit i of each channel at bit 3i (red), 3i + 1 (green), 3i + 2 (blue): colours
    // that differ in the low bits of any channel lie close together. With the
    // channels' bytes side by side, a run of blues one apart would step 8 KiB at a
    // time, and such a stride keeps falling into the same few cache sets.
    static constexpr std::array<std::uint32_t, 256> kSpread = [] {
        std::array<std::uint32_t, 256> spread{};
        for (std::uint32_t v = 0; v < 256; ++v)
            for (int i = 0; i < 8; ++i) spread[v] |= (v >> i & 1) << (3 * i);
        return spread;
    }();
    static std::uint32_t BitOf(TColor colour) {
        return kSpread[RedOf(colour)] | kSpread[GreenOf(colour)] << 1 | kSpread[BlueOf(colour)] << 2;
    }
    // The slot that holds the colour, or the empty one where it would go.
    std::size_t FewSlot(TColor colour) const {
        constexpr std::size_t kMask = (std::size_t{1} << kFewBits) - 1;
        std::size_t slot = (colour * 0x9E3779B1u) >> (32 - kFewBits);
        while (few_[slot] != 0 && few_[slot] != (kOccupied | colour)) slot = (slot + 1) & kMask;
        return slot;
    }
    bool InsertFew(TColor colour);
    // Moves the small table's colours into the bits.
    void MoveToBits();

    std::unique_ptr<std::uint32_t[], Free<std::uint32_t>> few_;
    std::size_t few_count_ = 0;
    std::unique_ptr<std::uint64_t[], Free<std::uint64_t>> words_;
};

}  // namespace vantile
