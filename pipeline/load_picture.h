// Loading a PNG into the SourcePicture: decode, then fit to exactly 16 columns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture.h"
#include "png_source.h"

namespace vantile {

// A SourcePicture with the size the PNG states, its width before the fit.
struct LoadedPicture {
    Picture picture;
    std::uint32_t png_width = 0;
    std::uint32_t png_height = 0;
};

// Reads the named file once and returns its 16-column SourcePicture; throws
// EFOpenError (name as given) or the decoder's failure for the first fault.
Picture LoadSourcePicture(const std::string& file_name);

// The same load over PNG bytes already in memory.
Picture LoadSourcePictureFromMemory(std::span<const std::uint8_t> bytes);

// The same load from any source, up to IEND and no further, with the PNG's size.
LoadedPicture LoadPicture(ByteSource& source);

// Takes a load's rows as they are decoded, exactly 16 columns each (fitted as
// FitColumns fits them), top row first, a block at a time.
class LineRows {
public:
    virtual ~LineRows() = default;
    // Once, when the picture's data begins, before any rows: the size the PNG states.
    virtual void Begin(std::uint32_t png_width, std::uint32_t png_height) = 0;
    // The next `count` rows of kLineColumns pixels each, one after another.
    virtual void Rows(const PixelTriple* rows, int count) = 0;
};

// The load of LoadPicture with the rows handed to `rows` instead of kept: for a
// picture that is not interlaced the memory does not grow with its height. The
// failures are LoadPicture's; rows before a fault may have been handed on.
void LoadRows(ByteSource& source, LineRows& rows);

// While one lives, the loads on its thread keep the decoder's inflater and buffers from
// one file to the next instead of making them anew: for a run over many files. They are
// given back when the last one ends.
class KeepDecoderBuffers {
public:
    KeepDecoderBuffers();
    ~KeepDecoderBuffers();
    KeepDecoderBuffers(const KeepDecoderBuffers&) = delete;
    KeepDecoderBuffers& operator=(const KeepDecoderBuffers&) = delete;
};

// The picture made exactly 16 columns wide: wider ones lose columns 16 and on,
// narrower ones gain white columns; height and transparency mark are kept.
Picture FitColumns(Picture picture);

}  // namespace vantile
