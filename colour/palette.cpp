#include "palette.h"

#include <cstdlib>

namespace vantile {

namespace {

// Every palette entry has a red channel of its own, so red alone picks the only
// candidate for an exact match; -1 marks reds that no entry has.
constexpr std::array<std::int8_t, 256> MakeRedLookup() {
    std::array<std::int8_t, 256> lookup{};
    for (auto& slot : lookup) slot = -1;
    for (int i = 0; i < kPaletteSize; ++i) lookup[kPalette[i].red] = static_cast<std::int8_t>(i);
    return lookup;
}

constexpr bool RedsAreDistinct() {
    for (int i = 0; i < kPaletteSize; ++i)
        for (int j = i + 1; j < kPaletteSize; ++j)
            if (kPalette[i].red == kPalette[j].red) return false;
    return true;
}
static_assert(RedsAreDistinct(), "the exact-match lookup relies on distinct reds");

constexpr auto kRedLookup = MakeRedLookup();

}  // namespace

int NearestPaletteIndex(TColor colour) {
    const int red = RedOf(colour);
    const int green = GreenOf(colour);
    const int blue = BlueOf(colour);
    // The mean distance sum / 3 orders exactly as the integer sum does, so the
    // sums are compared directly; strict "<" keeps ties on the lower index.
    int best_sum = 1000;
    int best = 0;
    for (int i = 0; i < kPaletteSize; ++i) {
        const int sum = std::abs(red - kPalette[i].red) + std::abs(green - kPalette[i].green) +
                        std::abs(blue - kPalette[i].blue);
        if (sum < best_sum) {
            best_sum = sum;
            best = i;
        }
    }
    return best;
}

std::optional<int> PaletteIndexOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const int i = kRedLookup[red];
    if (i < 0 || kPalette[i].green != green || kPalette[i].blue != blue) return std::nullopt;
    return i;
}

}  // namespace vantile
