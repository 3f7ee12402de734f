#include "spin_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantile {

RgbImage SpinImage(const Picture& mapped, int size, double hub, Rgb outside) {
    RgbImage image{size, size, {}};
    image.rgb.resize(3 * static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double centre = size / 2.0;
    const double rim = centre;
    const double hub_radius = hub * rim;
    const double ring = (rim - hub_radius) / kLineColumns;
    const double rim_squared = rim * rim;
    const double hub_squared = hub_radius * hub_radius;
    const int rows = mapped.Height();
    const int columns = mapped.Width();
    const PixelTriple* pixels = rows > 0 && columns > 0 ? mapped.ScanLine(0) : nullptr;
    constexpr double kTurnsPerRadian = 0.5 / std::numbers::pi;

    std::uint8_t* out = image.rgb.data();
    for (int py = 0; py < size; ++py) {
        // Screen rows run down, so "up" is -dy.
        const double dy = py + 0.5 - centre;
        const double dy_squared = dy * dy;
        for (int px = 0; px < size; ++px, out += 3) {
            const double dx = px + 0.5 - centre;
            const double distance_squared = dx * dx + dy_squared;
            if (distance_squared > rim_squared) {
                out[0] = outside.red, out[1] = outside.green, out[2] = outside.blue;
                continue;
            }
            out[0] = out[1] = out[2] = 0;
            if (distance_squared <= hub_squared || pixels == nullptr) continue;
            // (rim - r) / ring can round up to 16 just outside the hub.
            const int led = std::min(kLineColumns - 1, static_cast<int>((rim - std::sqrt(distance_squared)) / ring));
            if (led >= columns) continue;
            // Clockwise from 12 o'clock: atan2 of (right, up).
            double turn = std::atan2(dx, -dy) * kTurnsPerRadian;
            if (turn < 0) turn += 1;
            const int row = std::min(rows - 1, static_cast<int>(turn * rows));
            const PixelTriple p = pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + led];
            out[0] = p.red, out[1] = p.green, out[2] = p.blue;
        }
    }
    return image;
}

}  // namespace vantile
