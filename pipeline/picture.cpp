/*
 * Sizes the pixel store of a Picture and throws the failure for a bad row.
 */
#include "picture.h"

#include <stdexcept>

#include "failures.h"

namespace vantile {

namespace {
std::size_t PixelCount(int width, int height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
    // Widened before multiplying: 65535 x 65535 would overflow a 32-bit int.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}
}  // namespace

Picture::Picture(int width, int height, PixelTriple fill) : width_(width), height_(height) {
    pixels_.assign(PixelCount(width, height), fill);
}

Picture::Picture(int width, int height, Unfilled) : width_(width), height_(height) {
    // DefaultInit leaves these pixels unset, where a plain vector would zero them.
    pixels_.resize(PixelCount(width, height));
}

void Picture::ThrowRowOutOfRange() { throw EInvalidGraphicOperation(); }

}  // namespace vantile
