#include "spin_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantile {

PaletteImage SpinImage(const PaletteImage& mapped, int size, double hub, std::uint8_t outside) {
    PaletteImage image{size, size, kPaletteSize + 1, {}};
    image.indexes.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double centre = size / 2.0;
    const double rim = centre;
    const double hub_radius = hub * rim;
    const double ring = (rim - hub_radius) / kLineColumns;
    const double rim_squared = rim * rim;
    const double hub_squared = hub_radius * hub_radius;
    const int rows = mapped.height;
    const int columns = std::min(mapped.width, kLineColumns);
    const bool empty = rows == 0 || columns == 0;
    constexpr double kTurnsPerRadian = 0.5 / std::numbers::pi;

    // The four quadrants mirror each other: a pixel's LED and its angle from the
    // nearer vertical depend on |dx| and |dy| alone, so they are worked out once for
    // the four pixels that share them. Column size / 2 + i lies right of the centre
    // (on it, for i = 0 of an odd size), its mirror size - 1 - that to the left.
    const int half = (size + 1) / 2;
    const auto cell = [&](int led, double turn) {
        const int row = std::min(rows - 1, static_cast<int>(turn * rows));
        return mapped.indexes[static_cast<std::size_t>(row) * static_cast<std::size_t>(mapped.width) +
                              static_cast<std::size_t>(led)];
    };
    for (int top = 0; top < half; ++top) {
        const int bottom = size - 1 - top;
        // Screen rows run down, so "up" is -dy; the top row's dy is <= 0.
        const double ay = centre - (top + 0.5);
        std::uint8_t* up = image.indexes.data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(size);
        std::uint8_t* down = image.indexes.data() + static_cast<std::size_t>(bottom) * static_cast<std::size_t>(size);
        for (int i = 0; i < half; ++i) {
            const int right = size / 2 + i;
            const int left = size - 1 - right;
            const double ax = right + 0.5 - centre;
            const double distance_squared = ax * ax + ay * ay;
            std::uint8_t tr, tl, br, bl;
            if (distance_squared > rim_squared) {
                tr = tl = br = bl = outside;
            } else if (distance_squared <= hub_squared || empty) {
                tr = tl = br = bl = kBlackIndex;
            } else {
                // (rim - r) / ring can round up to 16 just outside the hub.
                const int led = std::min(kLineColumns - 1, static_cast<int>((rim - std::sqrt(distance_squared)) / ring));
                if (led >= columns) {
                    tr = tl = br = bl = kBlackIndex;
                } else if (ay == 0) {
                    // On the horizontal axis: 3 o'clock and 9 o'clock start their rows.
                    tr = br = cell(led, 0.25);
                    tl = bl = cell(led, 0.75);
                } else {
                    // Clockwise from 12 o'clock, in turns; the vertical axis (ax = 0,
                    // only the right column) starts the top's first row, the bottom's middle one.
                    const double q = std::atan2(ax, ay) * kTurnsPerRadian;
                    tr = cell(led, q);
                    tl = cell(led, 1 - q);
                    br = cell(led, 0.5 - q);
                    bl = cell(led, 0.5 + q);
                }
            }
            up[right] = tr;
            down[right] = br;
            if (left != right) up[left] = tl, down[left] = bl;
        }
    }
    return image;
}

}  // namespace vantile
