// The texts vantile-lines prints.
#pragma once

#include <string>
#include <vector>

#include "colour_map.h"
#include "options.h"
#include "stages.h"

namespace vantile::cli {

// The codes in `format`: one line each, every line ending in a line break; the C
// form is a whole array definition that compiles for every value.
std::string FormatLines(const std::vector<LineCode>& codes, Format format);

// The colour list's entry texts, one per line.
std::string ColoursText(const ColourMap& map);

}  // namespace vantile::cli
