#include "scan_indexes.h"

#include <new>

namespace vantile {

namespace {
constexpr std::size_t kColourWords = (std::size_t{1} << 24) / 64;
constexpr TColor kNoColour = 0xFFFFFFFF;
}  // namespace

ScanIndexes::ScanIndexes()
    : seen_(static_cast<std::uint64_t*>(std::calloc(kColourWords, sizeof(std::uint64_t)))) {
    if (!seen_) throw std::bad_alloc();
    for (Quad& quad : first_) quad = Quad{} + kNoColour;
}

int ScanIndexes::AddNew(TColor colour) {
    if (count_ >= ColourMap::kMatchedEntries) return ColourMap::kOverflowIndex;
    const int index = NearestPaletteIndex(colour);
    first_[count_ / 4][count_ % 4] = colour;
    first_index_[count_ / 4][count_ % 4] = static_cast<std::uint32_t>(index + 1);
    ++count_;
    return index;
}

}  // namespace vantile
