#include "load_picture.h"

#include <algorithm>

#include "png_decoder.h"
#include "png_header.h"
#include "png_inflate.h"

namespace vantile {

Picture LoadSourcePicture(const std::string& file_name) {
    FileSource source(file_name);
    return FitColumns(DecodePng(source));
}

Picture LoadSourcePictureFromMemory(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return FitColumns(DecodePng(source));
}

LoadedPicture LoadPicture(ByteSource& source) {
    ImageHeader header;
    Picture decoded = DecodePng(source, &header);
    return {FitColumns(std::move(decoded)), header.width, header.height};
}

KeepDecoderBuffers::KeepDecoderBuffers() { KeepInflaters(true); }

KeepDecoderBuffers::~KeepDecoderBuffers() { KeepInflaters(false); }

Picture FitColumns(Picture picture) {
    if (picture.Width() == kLineColumns) return picture;
    constexpr PixelTriple kWhite{255, 255, 255};
    Picture fitted(kLineColumns, picture.Height(), Picture::Unfilled{});
    const int copied = std::min(picture.Width(), kLineColumns);
    for (int r = 0; r < picture.Height(); ++r) {
        PixelTriple* row = fitted.ScanLine(r);
        std::copy_n(picture.ScanLine(r), copied, row);
        std::fill(row + copied, row + kLineColumns, kWhite);
    }
    fitted.Transparent = picture.Transparent;
    fitted.TransparentColor = picture.TransparentColor;
    return fitted;
}

}  // namespace vantile
