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
