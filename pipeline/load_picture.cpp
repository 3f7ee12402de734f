/*
 * Turns PNG data into pictures exactly 16 columns wide, by two routes. The loaders that return a
 * picture decode it whole and pass it through FitColumns; LoadRows puts FittedRows between the
 * decoder and the caller's LineRows, so each block is fitted and handed on as it arrives. Both pad
 * narrow rows with the same white, so a change to one must be made in the other.
 */
#include "load_picture.h"

#include <algorithm>
#include <vector>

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
    // The fitted picture no longer has the PNG's width, so the size comes from the header.
    return {FitColumns(std::move(decoded)), header.width, header.height};
}

namespace {

// The decoder's rows fitted to 16 columns on their way: a narrower picture's
// rows gain white columns in a buffer of one block.
class FittedRows final : public DecodedRows {
public:
    explicit FittedRows(LineRows& out) : out_(out) {}

    void Begin(const ImageHeader& header) override {
        // The minimum is taken while both are unsigned, so the cast gets at most 16: width 40000
        // gives 16, width 5 gives 5. Rows steps through the incoming pixels by this number, so
        // Begin must come first.
        columns_ = static_cast<int>(std::min<std::uint32_t>(header.width, kLineColumns));
        out_.Begin(header.width, header.height);
    }

    void Rows(const PixelTriple* rows, int count) override {
        if (columns_ == kLineColumns) return out_.Rows(rows, count);
        constexpr PixelTriple kWhite{255, 255, 255};
        // The loop overwrites every pixel, so an earlier block's leftovers do no harm; at width 5,
        // each row gets 5 copied pixels and 11 white.
        fitted_.resize(static_cast<std::size_t>(count) * kLineColumns);
        PixelTriple* row = fitted_.data();
        for (int r = 0; r < count; ++r, rows += columns_, row += kLineColumns) {
            std::copy_n(rows, columns_, row);
            std::fill(row + columns_, row + kLineColumns, kWhite);
        }
        out_.Rows(fitted_.data(), count);
    }

private:
    LineRows& out_;
    int columns_ = kLineColumns;
    std::vector<PixelTriple> fitted_;
};

}  // namespace

void LoadRows(ByteSource& source, LineRows& rows) {
    FittedRows fitted(rows);
    DecodePngRows(source, fitted);
}

KeepDecoderBuffers::KeepDecoderBuffers() { KeepInflaters(true); }

KeepDecoderBuffers::~KeepDecoderBuffers() { KeepInflaters(false); }

Picture FitColumns(Picture picture) {
    if (picture.Width() == kLineColumns) return picture;
    constexpr PixelTriple kWhite{255, 255, 255};
    // The copy and the fill together write all 16 pixels of each row, as Unfilled requires.
    Picture fitted(kLineColumns, picture.Height(), Picture::Unfilled{});
    const int copied = std::min(picture.Width(), kLineColumns);
    for (int r = 0; r < picture.Height(); ++r) {
        PixelTriple* row = fitted.ScanLine(r);
        std::copy_n(picture.ScanLine(r), copied, row);
        std::fill(row + copied, row + kLineColumns, kWhite);
    }
    // The new picture starts without a transparency mark, so it is carried over.
    fitted.Transparent = picture.Transparent;
    fitted.TransparentColor = picture.TransparentColor;
    return fitted;
}

}  // namespace vantile
