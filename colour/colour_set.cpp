#include "colour_set.h"

#include <cstring>
#include <new>

namespace vantile {

ColourSet::ColourSet(const ColourSet& other) { *this = other; }

ColourSet& ColourSet::operator=(const ColourSet& other) {
    if (this == &other) return *this;
    Clear();
    if (other.words_) {
        Allocate();
        std::memcpy(words_.get(), other.words_.get(), kWords * sizeof(std::uint64_t));
    }
    return *this;
}

void ColourSet::Allocate() {
    // calloc: a block this large comes as fresh zero pages, not cleared by hand.
    words_.reset(static_cast<std::uint64_t*>(std::calloc(kWords, sizeof(std::uint64_t))));
    if (!words_) throw std::bad_alloc();
}

}  // namespace vantile
