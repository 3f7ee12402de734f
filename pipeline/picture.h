// A 24-bit picture: rows of blue-green-red pixels, row 0 on top, with a transparency mark.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "colour/palette.h"

namespace vantile {

// One pixel as stored: blue, green, red.
struct PixelTriple {
    std::uint8_t blue;
    std::uint8_t green;
    std::uint8_t red;

    friend bool operator==(const PixelTriple&, const PixelTriple&) = default;
};
static_assert(sizeof(PixelTriple) == 3, "rows are packed triples");

// The pixel's colour as a TColor.
constexpr TColor ColourOf(PixelTriple p) { return MakeColour(p.red, p.green, p.blue); }
// The pixel that shows `colour`.
constexpr PixelTriple TripleOf(TColor colour) {
    return {BlueOf(colour), GreenOf(colour), RedOf(colour)};
}

// Every picture the line codes are made from has exactly this many columns.
inline constexpr int kLineColumns = 16;

// Owns its pixels: copying a picture copies them, so writing one never changes another.
class Picture {
public:
    // An empty picture, 0 x 0.
    Picture() = default;
    // A width x height picture, every pixel `fill`.
    Picture(int width, int height, PixelTriple fill = {0, 0, 0});
    // Asks for a picture whose pixels the caller writes, every one, before reading any.
    struct Unfilled {};
    // A width x height picture with its pixels not yet set: a large one is fresh
    // pages, which writing its rows touches once instead of twice.
    Picture(int width, int height, Unfilled);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Row `row` (0 = top); throws EInvalidGraphicOperation outside 0..Height()-1.
    PixelTriple* ScanLine(int row) {
        CheckRow(row);
        return pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
    }
    const PixelTriple* ScanLine(int row) const { return const_cast<Picture*>(this)->ScanLine(row); }

    // Drawing leaves pixels of exactly TransparentColor undrawn when Transparent is set.
    bool Transparent = false;
    TColor TransparentColor = 0;

    friend bool operator==(const Picture&, const Picture&) = default;

private:
    // Inline, as every stage asks for every row; only the failure is out of line.
    void CheckRow(int row) const {
        if (row < 0 || row >= height_) ThrowRowOutOfRange();
    }
    [[noreturn]] static void ThrowRowOutOfRange();

    // Leaves new pixels unset where no value is given.
    template <typename T>
    struct DefaultInit : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = DefaultInit<U>;
        };
        using std::allocator<T>::allocator;
        template <typename U>
        void construct(U* p) {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            std::allocator_traits<std::allocator<T>>::construct(*this, p, std::forward<Args>(args)...);
        }
    };

    int width_ = 0;
    int height_ = 0;
    std::vector<PixelTriple, DefaultInit<PixelTriple>> pixels_;
};

}  // namespace vantile
