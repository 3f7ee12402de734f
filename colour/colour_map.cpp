#include "colour_map.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vantile {

namespace {

constexpr std::uint64_t kFibonacci = 0x9E3779B97F4A7C15ull;
constexpr int kInitialBits = 6;
// A 24-bit colour has this many values: no table needs more than twice as many slots.
constexpr std::size_t kMostColours = std::size_t{1} << 24;
// A large table misses the cache on nearly every lookup; asking for the slot
// this many colours ahead lets those misses overlap.
constexpr std::size_t kPrefetchDistance = 16;

// The home slot of `colour` in a table of 2^bits slots.
std::size_t PositionSlot(TColor colour, int bits) {
    return static_cast<std::size_t>((std::uint64_t{colour} * kFibonacci) >> (64 - bits));
}

}  // namespace

ColourMap::ColourMap(const ColourMap& other) { *this = other; }

ColourMap& ColourMap::operator=(const ColourMap& other) {
    if (this == &other) return *this;
    Clear();
    entries_ = other.entries_;
    present_ = other.present_;
    return *this;
}

void ColourMap::Clear() {
    std::vector<std::uint32_t>().swap(entries_);
    present_.Clear();
    slots_.reset();
    slot_count_ = 0;
    shift_ = 64;
    std::vector<std::uint32_t>().swap(positions_);
    positions_entries_ = 0;
}

namespace {
// The bits of the least power of two, 2^kInitialBits at least, that is twice `colours`.
int TableBits(std::size_t colours) {
    int bits = kInitialBits;
    while ((std::size_t{1} << bits) < 2 * colours) ++bits;
    return bits;
}
}  // namespace

void ColourMap::Reserve(std::size_t colours) {
    entries_.reserve(std::min(colours, kMostColours));
}

std::string ColourMap::EntryText(int position) const {
    std::string text;
    AppendEntryText(text, position);
    return text;
}

void ColourMap::AppendEntryText(std::string& text, int position) const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const TColor colour = EntryColour(position);
    const int index = EntryIndex(position);
    char buffer[11] = {0, 0, 0, 0, 0, 0, ' ', '-', ' '};
    for (int i = 0; i < 6; ++i) buffer[5 - i] = kHex[(colour >> (4 * i)) & 15];
    std::size_t length = 10;
    if (index < 10) {
        buffer[9] = static_cast<char>('0' + index);
    } else {
        buffer[9] = '1';
        buffer[10] = static_cast<char>('0' + index - 10);
        length = 11;
    }
    text.append(buffer, length);
}

std::size_t ColourMap::HomeSlot(TColor colour) const {
    // Multiplicative hashing spreads runs of neighbouring colours over the table.
    return static_cast<std::size_t>((std::uint64_t{colour} * kFibonacci) >> shift_);
}

void ColourMap::Prefetch(TColor colour) const {
    if (slot_count_ > 0) __builtin_prefetch(&slots_[HomeSlot(colour & kColourMask)]);
}

std::size_t ColourMap::FindSlot(TColor colour) const {
    const std::size_t mask = slot_count_ - 1;
    std::size_t slot = HomeSlot(colour);
    const std::uint32_t key = kOccupied | colour;
    while (slots_[slot] != 0 && (slots_[slot] & (kOccupied | kColourMask)) != key)
        slot = (slot + 1) & mask;
    return slot;
}

void ColourMap::Rehash(int bits) const {
    const std::size_t count = std::size_t{1} << bits;
    std::unique_ptr<std::uint32_t[], FreeSlots> old(
        static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t))));
    if (!old) throw std::bad_alloc();
    old.swap(slots_);
    const std::size_t old_count = slot_count_;
    slot_count_ = count;
    shift_ = 64 - bits;
    for (std::size_t i = 0; i < old_count; ++i)
        if (old[i] != 0) slots_[FindSlot(old[i] & kColourMask)] = old[i];
}

void ColourMap::BuildTable() const {
    if (slot_count_ > 0) return;
    // Built after the collect, when the entries are known: sized once, for them.
    Rehash(TableBits(entries_.size()));
    for (const std::uint32_t packed : entries_) slots_[FindSlot(packed & kColourMask)] = kOccupied | packed;
}

void ColourMap::AddColour(TColor colour) {
    colour &= kColourMask;
    if (!present_.Insert(colour)) return;
    const int index = Count() < kMatchedEntries ? NearestPaletteIndex(colour) : kOverflowIndex;
    const std::uint32_t packed = colour | (static_cast<std::uint32_t>(index) << 24);
    entries_.push_back(packed);
    if (slot_count_ == 0) return;
    // A table already built is kept in step, at most half full so probe runs stay short.
    if (entries_.size() * 2 > slot_count_) Rehash(64 - shift_ + 1);
    slots_[FindSlot(colour)] = kOccupied | packed;
}

void ColourMap::AddColours(std::span<const TColor> colours) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (i + kPrefetchDistance < colours.size()) present_.Prefetch(colours[i + kPrefetchDistance]);
        AddColour(colours[i]);
    }
}

void ColourMap::ScanLookup::MappedIndexes(std::span<const TColor> colours, std::span<std::int8_t> out) {
    const std::vector<std::uint32_t>& entries = map_.entries_;
    // Pictures are mostly runs of one colour, so a repeat reuses the last answer.
    TColor last = 0;
    std::int8_t last_index = 0;
    bool table_used = true;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const TColor colour = colours[i] & kColourMask;
        if (i > 0 && colour == last) {
            out[i] = last_index;
            continue;
        }
        last = colour;
        if (next_entry_ < entries.size() && (entries[next_entry_] & kColourMask) == colour) {
            last_index = static_cast<std::int8_t>(entries[next_entry_++] >> 24);
            table_used = false;
        } else {
            // Prefetch only while the table is in use: on a run of new entries it
            // would fetch lines that are never read.
            if (table_used && i + kPrefetchDistance < colours.size()) map_.Prefetch(colours[i + kPrefetchDistance]);
            last_index = static_cast<std::int8_t>(map_.MappedIndex(colour));
            table_used = true;
        }
        out[i] = last_index;
    }
}

int ColourMap::MappedIndex(TColor colour) const {
    if (!present_.Contains(colour)) return -1;
    BuildTable();
    const std::uint32_t s = slots_[FindSlot(colour & kColourMask)];
    return s == 0 ? -1 : static_cast<int>((s >> 24) & 15);
}

void ColourMap::BuildPositions() const {
    int bits = 1;
    while ((std::size_t{1} << bits) < entries_.size() * 2) ++bits;
    positions_.assign(std::size_t{1} << bits, 0);
    const std::size_t mask = positions_.size() - 1;
    for (std::size_t p = 0; p < entries_.size(); ++p) {
        std::size_t slot = PositionSlot(entries_[p] & kColourMask, bits);
        while (positions_[slot] != 0) slot = (slot + 1) & mask;
        positions_[slot] = static_cast<std::uint32_t>(p + 1);
    }
    positions_entries_ = entries_.size();
}

int ColourMap::PositionOf(TColor colour) const {
    colour &= kColourMask;
    if (!present_.Contains(colour)) return -1;
    if (positions_entries_ != entries_.size()) BuildPositions();
    const std::size_t mask = positions_.size() - 1;
    std::size_t slot = PositionSlot(colour, std::countr_zero(positions_.size()));
    for (; positions_[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t p = positions_[slot] - 1;
        if ((entries_[p] & kColourMask) == colour) return static_cast<int>(p);
    }
    return -1;
}

ColourMap::PaletteChoice ColourMap::EntryPaletteColour(int position) const {
    const int index = EntryIndex(position);
    return {PaletteColour(index), index};
}

void ColourMap::RemapEntry(int position, int index) {
    if (index < 0 || index >= kPaletteSize) throw std::out_of_range("palette index out of range");
    const TColor colour = EntryColour(position);
    const std::uint32_t packed = colour | (static_cast<std::uint32_t>(index) << 24);
    entries_[position] = packed;
    if (slot_count_ > 0) slots_[FindSlot(colour)] = kOccupied | packed;
}

}  // namespace vantile
