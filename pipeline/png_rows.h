// Scanlines to pixels: Adam7 passes, unfiltering and sample conversion, columns 0..15 only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "picture.h"
#include "png_header.h"
#include "png_inflate.h"

namespace vantile {

// Takes the inflated scanlines in blocks of any size and writes the picture's left
// columns (up to 16) into `out`. Only the bytes of those columns are unfiltered:
// the filters look left, up and up-left, never right, so the rest of each row is
// passed over. Every sample is converted to 8-bit red, green, blue through `gamma`.
class RowDecoder final : public InflateSink {
public:
    // Takes the rows of a picture that is not interlaced a block at a time, so that
    // they need not all be kept.
    class Blocks {
    public:
        virtual ~Blocks() = default;
        // The next `count` rows, min(width, 16) pixels each, one after another.
        virtual void Rows(const PixelTriple* rows, int count) = 0;
    };

    // `out` must be min(width, 16) x height; `palette` is PLTE's data (RGB triples),
    // used for indexed colour, where an index past its end gives black. With
    // `blocks` (not interlaced only), `out` is min(width, 16) x any height above 0:
    // it is filled again and again, and each time handed on, the last time part full.
    RowDecoder(const ImageHeader& header, const GammaTable& gamma,
               std::span<const std::uint8_t> palette, Picture& out, Blocks* blocks = nullptr);

    // Consumes scanline bytes; bytes after the last row are ignored.
    void Take(std::span<const std::uint8_t> bytes) override;
    // True once every row of every pass has been taken.
    bool Complete() const { return complete_; }
    // The scanline bytes still to come before every row is complete.
    std::uint64_t BytesLeft() const;

private:
    // A pass of Adam7, or the whole picture when not interlaced.
    struct Pass {
        int x0, y0, dx, dy;
        std::uint32_t rows;
        std::size_t row_end;   // filter byte plus the row's data bytes
        std::size_t kept_end;  // filter byte plus the bytes of the kept columns
        int kept;              // pixels of the pass that land in the kept columns
    };
    // Zero bytes before each row buffer, so that filters see 0 left of column 0.
    static constexpr std::size_t kPad = 8;
    // 16 pixels of at most 8 bytes, and room for whole-pixel loads past the end.
    static constexpr std::size_t kRowBytes = kPad + 16 * 8 + 8;

    // Greyscale and indexed samples' pixels.
    void FillLookup(const ImageHeader& header, std::span<const std::uint8_t> palette);
    void AddPasses(const ImageHeader& header);
    void AddPass(const ImageHeader& header, int x0, int y0, int dx, int dy);
    void StartPass();
    // Unfilters the kept bytes of the current row, read from `filtered`, and converts them.
    void DecodeRow(const std::uint8_t* filtered);
    // Writes the pixels of row `pass_row` of the current pass from its unfiltered bytes.
    void ConvertRow(const std::uint8_t* row, std::uint32_t pass_row);
    void NextRow();
    // At the start of a row: takes the rows of 16 RGB pixels that lie whole at the
    // start of the block, short of the next one NextRow must see, and moves `p` and
    // `n` past them.
    void TakeRgb16Rows(const std::uint8_t*& p, std::size_t& n);
    // Hands on the rows decoded since the last block.
    void HandOn();

    enum class Kind { kTruecolour, kLookupBytes, kLookupBits };

    PixelTriple* pixels_ = nullptr;  // row 0 of the output picture
    std::size_t columns_ = 0;
    Kind kind_;
    int step_ = 0;          // bytes per pixel in a row (byte-aligned kinds)
    int bit_depth_ = 8;
    int filter_step_ = 1;   // the filters' byte distance to the pixel on the left
    GammaTable gamma_;
    bool identity_gamma_;  // most files: the lookups can be left out
    bool rgb16_ = false;   // the commonest rows: unfiltered and converted in one step
    // Writes `kept` pixels, `dx` apart, from a row of unfiltered truecolour samples.
    void (*truecolour_)(const std::uint8_t* row, PixelTriple* target, int kept, int dx,
                        const std::uint8_t* gamma) = nullptr;
    std::array<PixelTriple, 256> lookup_{};  // greyscale and indexed: sample -> pixel

    std::array<Pass, 7> passes_{};
    int pass_count_ = 0;
    int pass_ = 0;
    std::uint32_t row_ = 0;
    std::size_t pos_ = 0;  // bytes of the current row taken, filter byte included
    std::uint8_t filter_ = 0;
    std::array<std::uint8_t, kRowBytes> row_a_{};
    std::array<std::uint8_t, kRowBytes> row_b_{};
    std::uint8_t* cur_ = row_a_.data();
    std::uint8_t* prev_ = row_b_.data();
    bool complete_ = false;
    Blocks* blocks_ = nullptr;
    std::uint32_t block_rows_ = 0;  // rows `out` holds with `blocks_`
    std::uint32_t first_row_ = 0;   // the row at the top of `out`
};

}  // namespace vantile
