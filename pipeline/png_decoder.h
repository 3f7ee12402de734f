// The chunk rules of a PNG load: which chunk may come where, and what each one does.
#pragma once

#include "picture.h"
#include "png_header.h"
#include "png_inflater.h"
#include "png_rows.h"
#include "png_source.h"

namespace vantile {

// Decodes a whole PNG from `source` into a picture of its left min(width, 16)
// columns, 24-bit, with the transparency mark. The first fault met in file order
// decides which failure is thrown; nothing is read after IEND. `header`, when
// given, receives the file's IHDR fields once the decode has succeeded.
Picture DecodePng(ByteSource& source, ImageHeader* header = nullptr);
// The same with a chosen inflater, which must not change the outcome.
Picture DecodePng(ByteSource& source, InflateBackend backend, ImageHeader* header = nullptr);

// Takes a decode's rows as they come, instead of a picture.
class DecodedRows : public RowDecoder::Blocks {
public:
    // Once, when the image data begins, before any rows.
    virtual void Begin(const ImageHeader& header) = 0;
};

// DecodePng with the rows handed to `rows` a block at a time, top row first: a
// picture that is not interlaced is never kept whole (an interlaced one is handed
// on once its data is complete). The failures are DecodePng's, met in the same
// order; the rows before a fault may have been handed on.
void DecodePngRows(ByteSource& source, DecodedRows& rows, InflateBackend backend = DefaultInflateBackend());

}  // namespace vantile
