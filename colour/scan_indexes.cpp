#include "scan_indexes.h"

#include <new>

namespace vantile {

namespace {
constexpr TColor kNoColour = 0xFFFFFFFF;
}  // namespace

ScanIndexes::ScanIndexes() {
    for (Quad& quad : first_) quad = Quad{} + kNoColour;
}

int ScanIndexes::AddNew(TColor colour) {
    if (count_ >= ColourMap::kMatchedEntries) return ColourMap::kOverflowIndex;
    const int index = NearestPaletteIndex(colour);
    first_[count_ / 4][count_ % 4] = colour;
    first_index_[count_ / 4][count_ % 4] = static_cast<std::uint32_t>(index + 1);
    ++count_;
    if (count_ == ColourMap::kMatchedEntries) KeepJustTheFirst();
    return index;
}

void ScanIndexes::KeepJustTheFirst() {
    // Odd multipliers with well-mixed high bits; 15 colours in 4096 slots clash under
    // one of them in about one picture in 40, under all of them practically never.
    static constexpr std::uint32_t kMultipliers[] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu,
                                                     0x165667B1u, 0xD3A2646Du, 0xFD7046C5u, 0xB55A4F09u};
    // Made in place: the answers kept so far are only a shortcut, and all of them
    // are found again from the colours met.
    for (const std::uint32_t multiplier : kMultipliers) {
        multiplier_ = multiplier;
        recent_.fill(0);
        bool clash = false;
        for (int k = 0; k < count_ && !clash; ++k) {
            const TColor colour = first_[k / 4][k % 4];
            std::uint32_t& slot = recent_[Slot(colour)];
            clash = slot != 0;
            slot = kCached | (first_index_[k / 4][k % 4] - 1) << 24 | colour;
        }
        if (clash) continue;
        firsts_only_ = true;
        return;
    }
    // Answers are kept as they come, from none.
    multiplier_ = kMultipliers[0];
    recent_.fill(0);
}

}  // namespace vantile
