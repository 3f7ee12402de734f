#include "picture.h"

#include <stdexcept>

#include "failures.h"

namespace vantile {

Picture::Picture(int width, int height, PixelTriple fill) : width_(width), height_(height) {
    if (width < 0 || height < 0) throw std::invalid_argument("negative picture size");
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

PixelTriple* Picture::ScanLine(int row) {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation();
    return pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_);
}

const PixelTriple* Picture::ScanLine(int row) const {
    return const_cast<Picture*>(this)->ScanLine(row);
}

}  // namespace vantile
