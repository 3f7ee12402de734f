// A set of 24-bit colours: one bit each, from pages handed out zeroed.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "palette.h"

namespace vantile {

// 2 MiB of bits, allocated on the first insert; only the pages that colours land
// on are ever touched, so a picture of 300 colours costs a few of them.
class ColourSet {
public:
    ColourSet() = default;
    ColourSet(const ColourSet& other);
    ColourSet& operator=(const ColourSet& other);
    ColourSet(ColourSet&&) noexcept = default;
    ColourSet& operator=(ColourSet&&) noexcept = default;

    // True when the colour is in the set.
    bool Contains(TColor colour) const {
        const std::uint32_t bit = BitOf(colour);
        return words_ && (words_[bit >> 6] >> (bit & 63) & 1) != 0;
    }
    // Puts the colour in; true when it was not there before.
    bool Insert(TColor colour) {
        if (!words_) Allocate();
        const std::uint32_t bit = BitOf(colour);
        std::uint64_t& word = words_[bit >> 6];
        const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
        if ((word & mask) != 0) return false;
        word |= mask;
        return true;
    }
    // Asks for the colour's bit ahead of use: colours far apart miss the cache.
    void Prefetch(TColor colour) const {
        if (words_) __builtin_prefetch(&words_[BitOf(colour) >> 6]);
    }
    // Empties the set and gives its pages back.
    void Clear() { words_.reset(); }

private:
    struct FreeWords {
        void operator()(std::uint64_t* words) const { std::free(words); }
    };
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

    void Allocate();

    std::unique_ptr<std::uint64_t[], FreeWords> words_;
};

}  // namespace vantile
