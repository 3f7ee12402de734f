// The mapped picture as a spinning line of 16 LEDs shows it: row y of H sweeps the
// angles y / H to (y + 1) / H of a turn clockwise from 12 o'clock, LED 0 (column 0)
// at the rim and LED 15 next to the hub.
#pragma once

#include <cstdint>

#include "palette_image.h"

namespace vantile {

inline constexpr int kDefaultSpinSize = 512;
// Below 16 px an LED's ring would be under a pixel wide; 8192 px is 192 MiB of RGB.
inline constexpr int kMinSpinSize = 16;
inline constexpr int kMaxSpinSize = 8192;
inline constexpr double kDefaultSpinHub = 0.25;
// The hub's radius as a share of the disc's; up to 0.9 leaves every LED a ring.
inline constexpr double kMaxSpinHub = 0.9;

// A size x size picture on black: the disc of radius size / 2 about the centre
// (size / 2, size / 2), the hub of radius hub x size / 2 black. `mapped` is the mapped
// picture's indexes (MappedImage); a pixel takes the index of the cell that holds its
// centre, nothing blended; a centre on a ring's boundary belongs to the inner ring,
// on a sector's boundary to the later row. Beyond the disc is `outside`, black unless
// the caller gives an index of its own. An empty picture gives the disc all black.
// Needs size >= 0 and 0 <= hub < 1; lists 17 colours, black among them.
PaletteImage SpinImage(const PaletteImage& mapped, int size, double hub = kDefaultSpinHub,
                       std::uint8_t outside = kBlackIndex);

}  // namespace vantile
