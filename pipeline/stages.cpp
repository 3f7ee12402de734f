#include "stages.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>  // SSE2, part of every x86-64: rows compared 16 bytes at a time
#endif

namespace vantile {

namespace {

int UsedColumns(const Picture& picture) { return std::min(picture.Width(), kLineColumns); }

// Colours go to the map a block of rows at a time, so its lookups can overlap.
constexpr int kBlockRows = 64;
using ColourBlock = std::array<TColor, kBlockRows * kLineColumns>;

// Gathers columns 0..columns-1 of rows first..first+count-1; returns the number of colours.
std::size_t GatherColours(const Picture& picture, int first, int count, int columns, ColourBlock& out) {
    std::size_t n = 0;
    for (int r = first; r < first + count; ++r) {
        const PixelTriple* row = picture.ScanLine(r);
        for (int c = 0; c < columns; ++c) out[n++] = ColourOf(row[c]);
    }
    return n;
}

// The code of each of `rows` rows from their 16 palette indexes each (-1: none, read as 0).
void PackCodes(const std::int8_t* indexes, int rows, std::vector<LineCode>& out) {
    for (int r = 0; r < rows; ++r, indexes += kLineColumns) {
        std::uint64_t v = 0;
        for (int c = 0; c < kLineColumns; ++c)
            v = v << 4 | static_cast<std::uint64_t>(indexes[c] < 0 ? 0 : indexes[c]);
        out.push_back(static_cast<LineCode>(v));
    }
}

// Runs `on_block(first, count, indexes)` over blocks of rows, `indexes` holding
// MappedIndex of columns 0..columns-1 of rows first..first+count-1, row by row.
template <typename OnBlock>
void ForEachIndexBlock(const Picture& source, const ColourMap& map, int columns, OnBlock on_block) {
    ColourBlock colours;
    std::array<std::int8_t, kBlockRows * kLineColumns> indexes;
    ColourMap::ScanLookup lookup(map);
    for (int first = 0; first < source.Height(); first += kBlockRows) {
        const int count = std::min(kBlockRows, source.Height() - first);
        const std::size_t n = GatherColours(source, first, count, columns, colours);
        lookup.MappedIndexes(std::span(colours.data(), n), std::span(indexes.data(), n));
        on_block(first, count, indexes.data());
    }
}

// A picture the size of `source` for its mapped pixels, with its transparency mark.
Picture MappedPictureFrame(const Picture& source) {
    // Columns 0..15 are all overwritten, so only a wider picture needs its pixels copied.
    Picture mapped = source.Width() > kLineColumns
                         ? source
                         : Picture(source.Width(), source.Height(), Picture::Unfilled{});
    mapped.Transparent = source.Transparent;
    mapped.TransparentColor = source.TransparentColor;
    return mapped;
}

constexpr auto kPaletteTriples = [] {
    std::array<PixelTriple, kPaletteSize> t{};
    for (int i = 0; i < kPaletteSize; ++i) t[i] = TripleOf(PaletteColour(i));
    return t;
}();

// The most distinct colours a picture can hold in its used columns.
std::size_t MostColours(const Picture& picture) {
    return static_cast<std::size_t>(UsedColumns(picture)) * static_cast<std::size_t>(picture.Height());
}

constexpr std::size_t kRowBytes = sizeof(PixelTriple) * kLineColumns;

// True when the two rows of kLineColumns pixels hold the same bytes; no branch on where they differ.
bool SameRow(const PixelTriple* a, const PixelTriple* b) {
#if defined(__SSE2__)
    static_assert(kRowBytes == 48);
    const auto load = [](const PixelTriple* row, int at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const std::uint8_t*>(row) + at));
    };
    const __m128i equal = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(a, 0), load(b, 0)),
                                                      _mm_cmpeq_epi8(load(a, 16), load(b, 16))),
                                        _mm_cmpeq_epi8(load(a, 32), load(b, 32)));
    return _mm_movemask_epi8(equal) == 0xFFFF;
#else
    return std::memcmp(a, b, kRowBytes) == 0;
#endif
}

// The code of a row of kLineColumns pixels, each index as `indexes` collects it.
LineCode CollectedCode(ScanIndexes& indexes, const PixelTriple* row) {
    static_assert(ScanIndexes::kRowPixels == kLineColumns && sizeof(PixelTriple) == 3);
    return static_cast<LineCode>(indexes.AddRow(reinterpret_cast<const std::uint8_t*>(row)));
}

}  // namespace

void CollectColours(const Picture& source, ColourMap& map) {
    map.Clear();
    // Room for a colour a pixel at once: the entries of a picture of distinct colours never move.
    map.Reserve(MostColours(source));
    const int columns = UsedColumns(source);
    ColourBlock colours;
    for (int first = 0; first < source.Height(); first += kBlockRows) {
        const int count = std::min(kBlockRows, source.Height() - first);
        const std::size_t n = GatherColours(source, first, count, columns, colours);
        map.AddColours(std::span(colours.data(), n));
    }
}

PixelTriple MappedPixel(PixelTriple pixel, const ColourMap& map) {
    const int index = map.MappedIndex(ColourOf(pixel));
    return TripleOf(PaletteColour(index < 0 ? 0 : index));
}

Picture MapPicture(const Picture& source, const ColourMap& map) {
    Picture mapped = MappedPictureFrame(source);
    const int columns = UsedColumns(source);
    ForEachIndexBlock(source, map, columns, [&](int first, int count, const std::int8_t* indexes) {
        for (int r = first; r < first + count; ++r) {
            PixelTriple* out = mapped.ScanLine(r);
            // Same result as MappedPixel, with the lookups done in bulk.
            for (int c = 0; c < columns; ++c, ++indexes) out[c] = kPaletteTriples[*indexes < 0 ? 0 : *indexes];
        }
    });
    return mapped;
}

std::int64_t PixelNibble(int shift, PixelTriple pixel) {
    const std::optional<int> index = PaletteIndexOf(pixel.red, pixel.green, pixel.blue);
    if (!index) return 0;
    // Shift as unsigned: index 8..15 in nibble 15 sets the sign bit.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(*index) << (4 * shift));
}

std::optional<std::vector<LineCode>> EncodeLines(const Picture& picture) {
    if (picture.Width() < kLineColumns) return std::nullopt;
    std::vector<LineCode> lines;
    lines.reserve(static_cast<std::size_t>(picture.Height()));
    for (int r = 0; r < picture.Height(); ++r) {
        const PixelTriple* row = picture.ScanLine(r);
        std::uint64_t v = 0;
        for (int c = kLineColumns - 1; c >= 0; --c)
            v += static_cast<std::uint64_t>(PixelNibble(kLineColumns - 1 - c, row[c]));
        lines.push_back(static_cast<LineCode>(v));
    }
    return lines;
}

std::optional<std::vector<LineCode>> EncodeMappedLines(const Picture& source, const ColourMap& map) {
    if (source.Width() < kLineColumns) return std::nullopt;
    std::vector<LineCode> lines;
    lines.reserve(static_cast<std::size_t>(source.Height()));
    ForEachIndexBlock(source, map, kLineColumns,
                      [&](int, int count, const std::int8_t* indexes) { PackCodes(indexes, count, lines); });
    return lines;
}

std::optional<std::vector<LineCode>> EncodeCollectedLines(const Picture& source) {
    if (source.Width() < kLineColumns) return std::nullopt;
    std::vector<LineCode> lines;
    lines.reserve(static_cast<std::size_t>(source.Height()));
    ScanIndexes indexes;
    for (int r = 0; r < source.Height(); ++r) lines.push_back(CollectedCode(indexes, source.ScanLine(r)));
    return lines;
}

LineEncoder::LineEncoder(std::span<const std::pair<TColor, int>> remapped) {
    std::vector<std::pair<TColor, int>> sorted;
    for (const auto& [colour, index] : remapped) sorted.emplace_back(colour & 0x00FFFFFF, index);
    // A colour re-mapped twice keeps its last index: stable, so the later pair sorts after.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (i + 1 == sorted.size() || sorted[i + 1].first != sorted[i].first) remapped_.push_back(sorted[i]);
    met_.assign(remapped_.size(), false);
}

template <bool kRemapped>
LineCode LineEncoder::Code(const PixelTriple* row) {
    if constexpr (!kRemapped) {
        return CollectedCode(indexes_, row);
    } else {
        std::uint64_t v = 0;
        for (int c = 0; c < kLineColumns; ++c) {
            const TColor colour = ColourOf(row[c]);
            int index = indexes_.Add(colour);
            const auto found = std::lower_bound(remapped_.begin(), remapped_.end(), colour,
                                                [](const auto& pair, TColor key) { return pair.first < key; });
            if (found != remapped_.end() && found->first == colour) {
                index = found->second;
                met_[static_cast<std::size_t>(found - remapped_.begin())] = true;
            }
            v = v << 4 | static_cast<std::uint64_t>(index);
        }
        return static_cast<LineCode>(v);
    }
}

void LineEncoder::Encode(const PixelTriple* rows, int count, LineCode* out) {
    const auto code = remapped_.empty() ? &LineEncoder::Code<false> : &LineEncoder::Code<true>;
    // In three passes over a run of rows, so that no branch hangs on whether a row
    // repeats the one before, which is as likely as not: which rows are new, their
    // codes, then each row's code. The codes of the new rows do not wait on one
    // another, so their lookups overlap.
    constexpr int kRun = 256;
    std::array<std::uint8_t, kRun> is_new;
    std::array<std::uint16_t, kRun> new_rows;
    std::array<LineCode, kRun> new_codes;
    for (int first = 0; first < count; first += kRun) {
        const int run = std::min(kRun, count - first);
        const PixelTriple* block = rows + static_cast<std::size_t>(first) * kLineColumns;
        // The row before the first is the last one of the run before.
        const PixelTriple* before = has_last_ ? last_row_.data() : nullptr;
        int news = 0;
        for (int r = 0; r < run; ++r) {
            const PixelTriple* row = block + static_cast<std::size_t>(r) * kLineColumns;
            is_new[r] = before == nullptr || !SameRow(row, before);
            new_rows[news] = static_cast<std::uint16_t>(r);
            news += is_new[r];
            before = row;
        }
        for (int n = 0; n < news; ++n)
            new_codes[n] = (this->*code)(block + static_cast<std::size_t>(new_rows[n]) * kLineColumns);
        // A run that starts with a repeat takes the code of the run before.
        int latest = -1;
        for (int r = 0; r < run; ++r) {
            latest += is_new[r];
            out[first + r] = latest < 0 ? last_code_ : new_codes[latest];
        }
        std::memcpy(last_row_.data(), block + static_cast<std::size_t>(run - 1) * kLineColumns, kRowBytes);
        last_code_ = out[first + run - 1];
        has_last_ = true;
    }
}

bool LineEncoder::Met(TColor colour) const {
    colour &= 0x00FFFFFF;
    const auto found = std::lower_bound(remapped_.begin(), remapped_.end(), colour,
                                        [](const auto& pair, TColor key) { return pair.first < key; });
    return found != remapped_.end() && found->first == colour && met_[static_cast<std::size_t>(found - remapped_.begin())];
}

MappedPicture MapCollected(const Picture& source) {
    MappedPicture mapped{MappedPictureFrame(source), std::nullopt};
    const int columns = UsedColumns(source);
    const bool encoded = columns == kLineColumns;
    std::vector<LineCode> lines;
    if (encoded) lines.reserve(static_cast<std::size_t>(source.Height()));
    ScanIndexes indexes;
    for (int r = 0; r < source.Height(); ++r) {
        const PixelTriple* in = source.ScanLine(r);
        PixelTriple* out = mapped.picture.ScanLine(r);
        std::uint64_t v = 0;
        for (int c = 0; c < columns; ++c) {
            const int index = indexes.Add(ColourOf(in[c]));
            out[c] = kPaletteTriples[index];
            v = v << 4 | static_cast<std::uint64_t>(index);
        }
        if (encoded) lines.push_back(static_cast<LineCode>(v));
    }
    if (encoded) mapped.codes = std::move(lines);
    return mapped;
}

}  // namespace vantile
