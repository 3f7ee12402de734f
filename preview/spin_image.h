// The mapped picture as a spinning line of 16 LEDs shows it: row y of H sweeps the
// angles y / H to (y + 1) / H of a turn clockwise from 12 o'clock, LED 0 (column 0)
// at the rim and LED 15 next to the hub.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/picture.h"
#include "palette_image.h"

namespace vantile {

inline constexpr int kDefaultSpinSize = 512;
// Below 16 px an LED's ring would be under a pixel wide; 8192 px is 64 MiB of indexes.
inline constexpr int kMinSpinSize = 16;
inline constexpr int kMaxSpinSize = 8192;
inline constexpr double kDefaultSpinHub = 0.25;
// The hub's radius as a share of the disc's; up to 0.9 leaves every LED a ring.
inline constexpr double kMaxSpinHub = 0.9;

// A size x size picture on black: the disc of radius size / 2 about the centre
// (size / 2, size / 2), the hub of radius hub x size / 2 black. A pixel takes the
// palette index of the cell of `mapped` that holds its centre, nothing blended (a
// pixel of no palette colour reads as 0, as in MappedImage); a centre on a ring's
// boundary belongs to the inner ring, on a sector's boundary to the later row. Beyond
// the disc is `outside`, black unless the caller gives an index of its own. An empty
// picture gives the disc all black. Needs size >= 0 and 0 <= hub < 1; the image lists
// 17 colours, black the last. A large spin is drawn on a few threads.
PaletteImage SpinImage(const Picture& mapped, int size, double hub = kDefaultSpinHub,
                       std::uint8_t outside = kBlackIndex);

// Which LED and angle each pixel of a spin shows, worked out once for a size and hub
// and drawn with any picture: for a window that redraws on every re-map. Holds about
// 5 x (size / 2)^2 bytes.
class SpinLayout {
public:
    SpinLayout(int size, double hub);
    int Size() const { return size_; }
    double Hub() const { return hub_; }
    // SpinImage(mapped, Size(), Hub(), outside), pixel for pixel.
    PaletteImage Draw(const Picture& mapped, std::uint8_t outside = kBlackIndex) const;

private:
    int size_;
    double hub_;
    std::vector<std::int8_t> leds_;         // (size + 1) / 2 rows of as many, the top-right quadrant
    std::vector<std::uint32_t> quarters_;  // the angle from 12 o'clock there, in 2^-32 turns
};

}  // namespace vantile
