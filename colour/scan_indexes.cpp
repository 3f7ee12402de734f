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
    return index;
}

}  // namespace vantile
