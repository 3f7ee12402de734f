// The chunk rules of a PNG load: which chunk may come where, and what each one does.
#pragma once

#include "picture.h"
#include "png_inflater.h"
#include "png_source.h"

namespace vantile {

// Decodes a whole PNG from `source` into a picture of its left min(width, 16)
// columns, 24-bit, with the transparency mark. The first fault met in file order
// decides which failure is thrown; nothing is read after IEND.
Picture DecodePng(ByteSource& source);
// The same with a chosen inflater, which must not change the outcome.
Picture DecodePng(ByteSource& source, InflateBackend backend);

}  // namespace vantile
