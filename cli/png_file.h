// The PNG files that --format png and spin write, made by libpng.
#pragma once

#include <string>

#include "pipeline/picture.h"
#include "preview/palette_image.h"
#include "options.h"

namespace vantile::cli {

// `image` as an indexed PNG file with the settings of EncodeIndexedPng, so that the
// window's saved files are these bytes. Throws EOutOfMemory, and EOutOfResources
// when libpng cannot be loaded.
std::string LibpngFile(const PaletteImage& image);

// The file that `format` (png or spin) makes of `mapped`, the mapped picture.
std::string PictureFile(const Options& options, const Picture& mapped);

}  // namespace vantile::cli
