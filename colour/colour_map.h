// The ordered list of distinct source colours, each with the palette index that stands for it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "colour_set.h"
#include "palette.h"

namespace vantile {

// Entries keep the order in which their colours were first added; a colour has
// at most one entry. Whether a colour has one is a bit in a set of all 24-bit
// colours, so collecting never looks anything up; lookups by colour go through an
// open-addressing table built at the first lookup, so finding a colour costs the
// same with a million entries as with ten.
class ColourMap {
public:
    ColourMap() = default;
    ColourMap(const ColourMap& other);
    ColourMap& operator=(const ColourMap& other);
    ColourMap(ColourMap&&) noexcept = default;
    ColourMap& operator=(ColourMap&&) noexcept = default;

    // The first this many distinct colours start at their nearest palette index.
    static constexpr int kMatchedEntries = 15;
    // Every later distinct colour starts at this index.
    static constexpr int kOverflowIndex = 15;

    struct PaletteChoice {
        TColor colour;  // the palette colour of `index`
        int index;
    };

    // Removes every entry.
    void Clear();
    // Makes room for `colours` entries at once (at most 2^24 count), so adding that
    // many never moves them; pages no entry lands on cost nothing.
    void Reserve(std::size_t colours);
    // Slots of the lookup table, 0 before the first lookup, which builds it for the
    // entries there are then: the least power of two, 64 at least, that keeps it at
    // most half full. Later entries double it when they would fill more than half.
    std::size_t SlotCount() const { return slot_count_; }
    // The number of entries.
    int Count() const { return static_cast<int>(entries_.size()); }
    // "BBGGRR - i": six upper-case hex digits of the colour, " - ", the index in decimal.
    std::string EntryText(int position) const;
    // The source colour of the entry at `position`.
    TColor EntryColour(int position) const { return entries_.at(position) & kColourMask; }
    // The palette index of the entry at `position`.
    int EntryIndex(int position) const { return static_cast<int>(entries_.at(position) >> 24); }
    // Appends an entry for `colour` unless it has one: nearest index for the
    // first 15 entries, index 15 from then on.
    void AddColour(TColor colour);
    // AddColour for each colour in turn.
    void AddColours(std::span<const TColor> colours);
    // The index of the colour's entry, or -1 when it has none.
    int MappedIndex(TColor colour) const;
    // The palette colour and index of the entry at `position`.
    PaletteChoice EntryPaletteColour(int position) const;
    // Gives the entry at `position` the palette index `index` (0..15); nothing else changes.
    void RemapEntry(int position, int index);
    // The position of the colour's entry, or -1. The first call after entries were
    // added builds a table of positions, so many calls cost one pass in all.
    int PositionOf(TColor colour) const;
    // Appends EntryText(position) to `text`.
    void AppendEntryText(std::string& text, int position) const;

    // Lookups in the order in which a collect over the same picture met the colours:
    // a colour that is the next entry not met yet is found without the table, so a
    // picture of a million distinct colours is mapped by one pass over the entries.
    // Any other order gives the same answers, through the table.
    class ScanLookup {
    public:
        explicit ScanLookup(const ColourMap& map) : map_(map) {}
        // MappedIndex of each colour into `out`, which holds as many.
        void MappedIndexes(std::span<const TColor> colours, std::span<std::int8_t> out);

    private:
        const ColourMap& map_;
        std::size_t next_entry_ = 0;
    };

private:
    static constexpr std::uint32_t kColourMask = 0x00FFFFFF;
    static constexpr std::uint32_t kOccupied = 0x80000000u;

    struct FreeSlots {
        void operator()(std::uint32_t* table) const { std::free(table); }
    };

    std::size_t HomeSlot(TColor colour) const;
    std::size_t FindSlot(TColor colour) const;
    void Prefetch(TColor colour) const;
    // Builds the table from the entries unless it is built.
    void BuildTable() const;
    // Rebuilds the table with 2^bits slots.
    void Rehash(int bits) const;

    // colour | index << 24, in entry order.
    std::vector<std::uint32_t> entries_;
    // The colours that have an entry.
    ColourSet present_;
    // 0 for an empty slot, else kOccupied | index << 24 | colour: the index lives
    // in the slot too, so MappedIndex reads one cache line of a compact table.
    // From calloc, whose large blocks are fresh zero pages, touched only where used.
    mutable std::unique_ptr<std::uint32_t[], FreeSlots> slots_;
    mutable std::size_t slot_count_ = 0;
    mutable int shift_ = 64;
    // For PositionOf only, so that adding colours never pays for it: position + 1
    // per slot of its own open-addressing table, 0 for an empty slot; built for
    // the first `positions_entries_` entries.
    mutable std::vector<std::uint32_t> positions_;
    mutable std::size_t positions_entries_ = 0;
    void BuildPositions() const;
};

}  // namespace vantile
