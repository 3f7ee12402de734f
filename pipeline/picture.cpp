#include "picture.h"

#include <stdexcept>

#include "failures.h"

namespace vantile {

Picture::Picture(int width, int height, PixelTriple fill) : width_(width), height_(height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Picture::ThrowRowOutOfRange() { throw EInvalidGraphicOperation(); }

}  // namespace vantile
