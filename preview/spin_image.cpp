#include "spin_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vantile {

namespace {

// What the pixels at one distance |dx| from the centre column show, for one |dy|.
constexpr std::int8_t kOutside = -1;
constexpr std::int8_t kDark = -2;  // the hub, or no picture

struct Geometry {
    double centre;
    double rim;
    double ring;
    double rim_squared;
    double hub_squared;
};

}  // namespace

RgbImage SpinImage(const Picture& mapped, int size, double hub, Rgb outside) {
    RgbImage image{size, size, {}};
    image.rgb.resize(3 * static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double centre = size / 2.0;
    const double hub_radius = hub * centre;
    const Geometry g{centre, centre, (centre - hub_radius) / kLineColumns, centre * centre, hub_radius * hub_radius};
    const int rows = mapped.Height();
    const int columns = mapped.Width();
    const PixelTriple* pixels = rows > 0 && columns > 0 ? mapped.ScanLine(0) : nullptr;
    constexpr double kTurnsPerRadian = 0.5 / std::numbers::pi;

    // The four quadrants mirror each other: the LED and the angle within a quadrant
    // (`quarter`, from the nearer vertical, in turns) depend on |dx| and |dy| alone, so
    // they are worked out once for a row and its mirror row, both halves.
    const int half = (size + 1) / 2;
    std::vector<std::int8_t> led(static_cast<std::size_t>(half));
    std::vector<double> quarter(static_cast<std::size_t>(half));
    const auto fill_row = [&](int py, double dy) {
        std::uint8_t* out = image.rgb.data() + 3 * static_cast<std::size_t>(py) * static_cast<std::size_t>(size);
        for (int px = 0; px < size; ++px, out += 3) {
            const double dx = px + 0.5 - centre;
            const auto i = static_cast<std::size_t>(std::abs(dx));
            const int k = led[i];
            if (k == kOutside) {
                out[0] = outside.red, out[1] = outside.green, out[2] = outside.blue;
                continue;
            }
            if (k == kDark || k >= columns) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            // Clockwise from 12 o'clock; a centre on an axis goes to the quadrant it starts.
            const double q = quarter[i];
            const double turn = dy < 0 ? (dx >= 0 ? q : 1 - q) : dy > 0 ? (dx > 0 ? 0.5 - q : 0.5 + q) : (dx > 0 ? 0.25 : 0.75);
            const int row = std::min(rows - 1, static_cast<int>(turn * rows));
            const PixelTriple p = pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(k)];
            out[0] = p.red, out[1] = p.green, out[2] = p.blue;
        }
    };
    for (int py = 0; py < half; ++py) {
        // Screen rows run down, so "up" is -dy.
        const double dy = py + 0.5 - centre;
        const double dy_squared = dy * dy;
        const double ay = std::abs(dy);
        for (int i = 0; i < half; ++i) {
            // |dx| of the pixels right of the centre: i + 0.5 on an even size, i on an odd one.
            const double ax = std::abs((size / 2 + i) + 0.5 - centre);
            const double distance_squared = ax * ax + dy_squared;
            if (distance_squared > g.rim_squared) {
                led[i] = kOutside;
            } else if (distance_squared <= g.hub_squared || pixels == nullptr) {
                led[i] = kDark;
            } else {
                // (rim - r) / ring can round up to 16 just outside the hub.
                led[i] = static_cast<std::int8_t>(
                    std::min(kLineColumns - 1, static_cast<int>((g.rim - std::sqrt(distance_squared)) / g.ring)));
                quarter[i] = std::atan2(ax, ay) * kTurnsPerRadian;
            }
        }
        fill_row(py, dy);
        if (size - 1 - py != py) fill_row(size - 1 - py, -dy);
    }
    return image;
}

}  // namespace vantile
