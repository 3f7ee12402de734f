// The chunk rules of a PNG load: which chunk may come where, and what each one does.
#pragma once

#include "picture.h"
#include "png_inflater.h"
#include "png_source.h"

namespace vantile {

struct ImageHeader;

// Decodes a whole PNG from `source` into a picture of its left min(width, 16)
// columns, 24-bit, with the transparency mark. The first fault met in file order
// decides which failure is thrown; nothing is read after IEND. `header`, when
// given, receives the file's IHDR fields once the decode has succeeded.
Picture DecodePng(ByteSource& source, ImageHeader* header = nullptr);
// The same with a chosen inflater, which must not change the outcome.
Picture DecodePng(ByteSource& source, InflateBackend backend, ImageHeader* header = nullptr);

}  // namespace vantile
