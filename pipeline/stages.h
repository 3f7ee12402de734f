// The conversion stages: collect the colours, map the picture to the palette, encode the rows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "colour/colour_map.h"
#include "colour/scan_indexes.h"
#include "picture.h"

namespace vantile {

// One row's 16 palette indexes as hex digits, column 0 in the top digit.
using LineCode = std::int64_t;

// Clears `map`, then adds the colour of every pixel of columns 0..15, rows top to
// bottom, each row left to right.
void CollectColours(const Picture& source, ColourMap& map);

// The palette colour of the pixel's entry; a colour without an entry maps to
// palette 0, which is also what its nibble reads as. For the tests only: the
// pixel-at-a-time rule that MapPicture's bulk lookups must agree with.
PixelTriple MappedPixel(PixelTriple pixel, const ColourMap& map);

// A copy of `source` (size and transparency mark included) with columns 0..15 of
// every row replaced by their mapped pixels; `source` is left untouched.
Picture MapPicture(const Picture& source, const ColourMap& map);

// The pixel's exact palette index moved into nibble `shift` (0..15), or 0 when the
// pixel is no palette colour.
std::int64_t PixelNibble(int shift, PixelTriple pixel);

// One code per row, top row first; no result at all for a picture narrower than 16.
std::optional<std::vector<LineCode>> EncodeLines(const Picture& picture);

// EncodeLines(MapPicture(source, map)) in one pass, with no mapped picture made.
std::optional<std::vector<LineCode>> EncodeMappedLines(const Picture& source, const ColourMap& map);

// EncodeMappedLines(source, map) for the map that CollectColours(source, map) makes,
// in one pass and without making it: until something is re-mapped, a pixel's index
// is the one its colour's entry got when the pixel was collected.
std::optional<std::vector<LineCode>> EncodeCollectedLines(const Picture& source);

// The codes that EncodeMappedLines gives for the map that CollectColours makes with
// some of its entries re-mapped, made from rows given a block at a time, top row
// first, with neither the picture nor the map kept: a colour's index is the one
// its entry gets when it is first met, or its re-mapped one.
class LineEncoder {
public:
    // `remapped`: the colours whose entries get another index, each with that index.
    explicit LineEncoder(std::span<const std::pair<TColor, int>> remapped = {});
    LineEncoder(const LineEncoder&) = delete;
    LineEncoder& operator=(const LineEncoder&) = delete;

    // The codes of the next `count` rows of kLineColumns pixels each into `out`.
    void Encode(const PixelTriple* rows, int count, LineCode* out);
    // True once a pixel of re-mapped colour `colour` has been encoded.
    bool Met(TColor colour) const;

private:
    template <bool kRemapped>
    LineCode Code(const PixelTriple* row);

    ScanIndexes indexes_;
    // The last row encoded and its code: a row the same as the one before has its
    // code, as a colour's index never changes during a scan. Most pictures repeat rows.
    std::array<PixelTriple, kLineColumns> last_row_{};
    LineCode last_code_ = 0;
    bool has_last_ = false;
    std::vector<std::pair<TColor, int>> remapped_;  // by colour
    std::vector<bool> met_;                          // of each of `remapped_`
};

// MapPicture(source, map) and the codes of that picture, for the map that
// CollectColours(source, map) makes, in one pass and without making it (as
// EncodeCollectedLines): the chain's work on a new picture while its map is collected.
struct MappedPicture {
    Picture picture;
    std::optional<std::vector<LineCode>> codes;
};
MappedPicture MapCollected(const Picture& source);

}  // namespace vantile
