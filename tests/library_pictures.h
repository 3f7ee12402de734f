// Pictures for the Arduino library's tests and what their rows show once mapped.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "colour/palette.h"

namespace clitest {

// A 16-pixel-wide PNG of `height` rows in colours drawn from a set of `colours`, most of
// them not in the palette, so that each maps to its nearest entry; its path.
std::string RandomPicture(const std::string& name, std::uint32_t height, int colours, unsigned seed);

// The pixels of each row of `file`'s mapped picture, as 0xRRGGBB, once `remaps`
// (colour, index) are applied.
std::vector<std::vector<vantile::TColor>> MappedRows(const std::string& file,
                                                     const std::vector<std::pair<vantile::TColor, int>>& remaps);

}  // namespace clitest
