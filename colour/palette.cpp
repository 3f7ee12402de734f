#include "palette.h"

#include <cstdlib>

namespace vantile {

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

}  // namespace vantile
