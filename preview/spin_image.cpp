#include "spin_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "pipeline/math_library.h"

namespace vantile {

namespace {

// A pixel's LED, or one of these.
constexpr std::int8_t kOutsideDisc = -1;
constexpr std::int8_t kHub = -2;

// From this size on SpinImage draws on up to kMaxBands threads: a spin of 256 px takes
// about half a millisecond, about a thread's start and join.
constexpr int kBandedSize = 256;
constexpr unsigned kMaxBands = 4;

// The four quadrants mirror each other: a pixel's LED and its angle from the nearer
// vertical depend on |dx| and |dy| alone, so they are worked out for the top-right
// quadrant and drawn into the four pixels that share them. Column size / 2 + i lies
// right of the centre (on it, for i = 0 of an odd size), row size - 1 - top below.
struct Disc {
    int size;
    int half;  // the quadrant's side: (size + 1) / 2
    double centre;
    double rim;
    double ring;
    double rim_squared;
    double hub_squared;
    // Loaded here, before any band's thread starts, so that a failure to load is thrown
    // to the caller.
    const MathCalls& math;

    Disc(int size, double hub)
        : size(size), half((size + 1) / 2), centre(size / 2.0), rim(centre), ring((rim - hub * rim) / kLineColumns),
          rim_squared(rim * rim), hub_squared(hub * rim * hub * rim), math(Math()) {}

    // Row `top` of the quadrant: each pixel's LED, and its angle clockwise from 12
    // o'clock in 2^-32 turns, at most a quarter turn.
    void Geometry(int top, std::int8_t* leds, std::uint32_t* quarters) const {
        constexpr double kUnitsPerRadian = 4294967296.0 * 0.5 / std::numbers::pi;
        // Screen rows run down, so "up" is -dy; the top rows' dy is <= 0.
        const double ay = centre - (top + 0.5);
        for (int i = 0; i < half; ++i) {
            const double ax = size / 2 + i + 0.5 - centre;
            const double distance_squared = ax * ax + ay * ay;
            quarters[i] = 0;
            if (distance_squared > rim_squared) {
                leds[i] = kOutsideDisc;
            } else if (distance_squared <= hub_squared) {
                leds[i] = kHub;
            } else {
                // (rim - r) / ring can round up to 16 just outside the hub.
                leds[i] = static_cast<std::int8_t>(
                    std::min(kLineColumns - 1, static_cast<int>((rim - std::sqrt(distance_squared)) / ring)));
                // On the horizontal axis exactly a quarter: 3 and 9 o'clock start their rows.
                quarters[i] = ay == 0 ? 1u << 30 : static_cast<std::uint32_t>(math.lround(math.atan2(ax, ay) * kUnitsPerRadian));
            }
        }
    }

    // Draws row `top` and its mirror row from their geometry.
    void Draw(int top, const std::int8_t* leds, const std::uint32_t* quarters, const Picture& mapped,
              std::uint8_t outside, PaletteImage& image) const {
        const int rows = mapped.Height();
        const int columns = std::min(mapped.Width(), kLineColumns);
        const PixelTriple* pixels = rows > 0 && columns > 0 ? mapped.ScanLine(0) : nullptr;
        const auto width = static_cast<std::size_t>(mapped.Width());
        // A turn of 2^32 units; the rows are H equal parts of it.
        const auto cell = [&](int led, std::uint64_t turn) -> std::uint8_t {
            const auto row = std::min<std::uint64_t>(rows - 1, (turn * static_cast<std::uint64_t>(rows)) >> 32);
            const PixelTriple p = pixels[row * width + static_cast<std::size_t>(led)];
            return static_cast<std::uint8_t>(PaletteIndexOf(p.red, p.green, p.blue).value_or(0));
        };
        std::uint8_t* up = image.indexes.data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(size);
        std::uint8_t* down = image.indexes.data() + static_cast<std::size_t>(size - 1 - top) * static_cast<std::size_t>(size);
        for (int i = 0; i < half; ++i) {
            const int right = size / 2 + i;
            const int left = size - 1 - right;
            const int led = leds[i];
            std::uint8_t tr, tl, br, bl;
            if (led == kOutsideDisc) {
                tr = tl = br = bl = outside;
            } else if (led == kHub || pixels == nullptr || led >= columns) {
                tr = tl = br = bl = kBlackIndex;
            } else {
                // Clockwise from 12 o'clock. On the vertical axis (the right column, of an
                // odd size) the angle 0 starts the top's first row, the bottom's middle one.
                const std::uint64_t q = quarters[i];
                tr = cell(led, q);
                tl = cell(led, (std::uint64_t{1} << 32) - q);
                br = cell(led, (std::uint64_t{1} << 31) - q);
                bl = cell(led, (std::uint64_t{1} << 31) + q);
            }
            // The middle row of an odd size is its own mirror, with tr = br and tl = bl.
            up[right] = tr;
            down[right] = br;
            if (left != right) up[left] = tl, down[left] = bl;
        }
    }
};

PaletteImage BlankImage(int size) {
    PaletteImage image{size, size, kPaletteSize + 1, {}};
    image.indexes.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    return image;
}

}  // namespace

PaletteImage SpinImage(const Picture& mapped, int size, double hub, std::uint8_t outside) {
    // Row by row, so that the largest spin needs no layout beside its pixels; a large
    // one in bands on a few threads, each band its own rows and their mirrors.
    const Disc disc(size, hub);
    PaletteImage image = BlankImage(size);
    const auto band = [&](int first, int end) {
        std::vector<std::int8_t> leds(static_cast<std::size_t>(disc.half));
        std::vector<std::uint32_t> quarters(static_cast<std::size_t>(disc.half));
        for (int top = first; top < end; ++top) {
            disc.Geometry(top, leds.data(), quarters.data());
            disc.Draw(top, leds.data(), quarters.data(), mapped, outside, image);
        }
    };
    const int bands = size < kBandedSize ? 1 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxBands));
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; ++b) threads.emplace_back(band, disc.half * b / bands, disc.half * (b + 1) / bands);
    band(0, disc.half / bands);
    for (std::thread& thread : threads) thread.join();
    return image;
}

SpinLayout::SpinLayout(int size, double hub) : size_(size), hub_(hub) {
    const Disc disc(size, hub);
    const auto cells = static_cast<std::size_t>(disc.half) * static_cast<std::size_t>(disc.half);
    leds_.resize(cells);
    quarters_.resize(cells);
    for (int top = 0; top < disc.half; ++top) {
        const auto at = static_cast<std::size_t>(top) * static_cast<std::size_t>(disc.half);
        disc.Geometry(top, leds_.data() + at, quarters_.data() + at);
    }
}

PaletteImage SpinLayout::Draw(const Picture& mapped, std::uint8_t outside) const {
    const Disc disc(size_, hub_);
    PaletteImage image = BlankImage(size_);
    for (int top = 0; top < disc.half; ++top) {
        const auto at = static_cast<std::size_t>(top) * static_cast<std::size_t>(disc.half);
        disc.Draw(top, leds_.data() + at, quarters_.data() + at, mapped, outside, image);
    }
    return image;
}

}  // namespace vantile
