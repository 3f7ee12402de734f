/*
 * Copies, empties and grows a set of colours held in a small hash table or, later, in a bitmap.
 * Inserts reach this code only while there is no bitmap; the one that brings the count to 2048
 * moves the colours over and frees the table.
 */
#include "colour_set.h"

#include <cstring>
#include <new>

namespace vantile {

namespace {
// calloc: a block as large as the bits comes as fresh zero pages, not cleared by hand.
template <typename T>
T* Zeroed(std::size_t count) {
    auto* p = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
}  // namespace

ColourSet::ColourSet(const ColourSet& other) { *this = other; }

ColourSet& ColourSet::operator=(const ColourSet& other) {
    if (this == &other) return *this;
    Clear();
    few_count_ = other.few_count_;
    if (other.few_) {
        few_.reset(Zeroed<std::uint32_t>(std::size_t{1} << kFewBits));
        // Copied slot for slot, so colours displaced by collisions stay reachable by the same
        // probing.
        std::memcpy(few_.get(), other.few_.get(), (std::size_t{1} << kFewBits) * sizeof(std::uint32_t));
    }
    if (other.words_) {
        words_.reset(Zeroed<std::uint64_t>(kWords));
        std::memcpy(words_.get(), other.words_.get(), kWords * sizeof(std::uint64_t));
    }
    return *this;
}

void ColourSet::Clear() {
    few_.reset();
    few_count_ = 0;
    words_.reset();
}

bool ColourSet::InsertFew(TColor colour) {
    if (!few_) few_.reset(Zeroed<std::uint32_t>(std::size_t{1} << kFewBits));
    const std::size_t slot = FewSlot(colour);
    if (few_[slot] != 0) return false;
    // The flag keeps colour 0 from looking like an empty slot.
    few_[slot] = kOccupied | colour;
    // At most 2048 of 4096 slots fill, so FewSlot's probing ends.
    if (++few_count_ == kFewColours) MoveToBits();
    return true;
}

void ColourSet::MoveToBits() {
    words_.reset(Zeroed<std::uint64_t>(kWords));
    for (std::size_t slot = 0; slot < (std::size_t{1} << kFewBits); ++slot) {
        if (few_[slot] == 0) continue;
        const std::uint32_t bit = BitOf(few_[slot] & kColourMask);
        // Red 5 alone gives bit 65: word 1, bit 1.
        words_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
    few_.reset();
}

}  // namespace vantile
