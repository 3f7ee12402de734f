#include "controls/fit_picture_rect.h"

namespace vantile {

namespace {
// On x86-64 long double is the 80-bit format with a 64-bit mantissa; the sizes
// depend on it (a plain double rounds 124.99999999999999306 up to 125).
using Extended = long double;
static_assert(sizeof(Extended) > sizeof(double), "extended precision is needed for exact sizes");

int Trunc(Extended value) { return static_cast<int>(value); }
}  // namespace

DrawnSize FitPictureRect(int w, int h, int cw, int ch) {
    const double ratio = static_cast<double>(w) / h;
    DrawnSize size{};
    if (w > h) {
        size = {cw, Trunc(Extended(cw) / Extended(ratio))};
        if (size.height > ch) size = {Trunc(Extended(ch) * Extended(ratio)), ch};
    } else {
        size = {Trunc(Extended(ch) * Extended(ratio)), ch};
        if (size.width > cw) size = {cw, Trunc(Extended(cw) / Extended(ratio))};
    }
    return size;
}

}  // namespace vantile
