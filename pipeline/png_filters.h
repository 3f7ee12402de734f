// The PNG row filters undone: none, sub, up, average and Paeth, over the kept bytes of a row.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantile {

// Undoes filter type `filter` (0 to 4; a type above 4 leaves the bytes as stored):
// `cur` gets `count` bytes of `src`, which may be `cur` itself, unfiltered against
// `prev`, the row above; `step` (1 to 8) is the distance to the byte of the pixel on
// the left, and `count` a whole number of pixels. Both rows have `step` zero bytes
// before index 0, and 8 readable bytes past `count` in `src` and `prev`.
void Unfilter(int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
              std::ptrdiff_t count, std::ptrdiff_t step);

// True where UnfilterRgb16 can run: the processor has SSSE3.
bool CanUnfilterRgb16();
// The commonest row of all, 16 pixels of 8-bit red, green, blue: Unfilter's bytes
// into `cur` (48 of them; `src` as for Unfilter, `prev` with 8 readable bytes past
// its end), and the same pixels as blue, green, red into `bgr`, from the registers
// that unfiltered them.
void UnfilterRgb16(int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
                   std::uint8_t* bgr);

// The vector instructions that a form of the loops uses.
enum class VectorLevel { kNone, kSse2, kSse41 };
// The most this processor has.
VectorLevel BestVectorLevel();
// Unfilter with the loops of `level` (at most BestVectorLevel()); Unfilter uses the best.
void UnfilterAt(VectorLevel level, int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
                std::ptrdiff_t count, std::ptrdiff_t step);

// The same in plain loops: what runs where there are no vector instructions, and
// the twin that the vector code is tested against.
void UnfilterScalar(int filter, const std::uint8_t* src, std::uint8_t* cur, const std::uint8_t* prev,
                    std::ptrdiff_t count, std::ptrdiff_t step);

}  // namespace vantile
