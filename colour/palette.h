// The fixed 16-colour palette and the rules that relate colours to it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vantile {

// A colour laid out as 00BBGGRR: red + 256 * green + 65536 * blue.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr int kPaletteSize = 16;

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Packs three channels into a TColor.
constexpr TColor MakeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return TColor{red} | (TColor{green} << 8) | (TColor{blue} << 16);
}
constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>(c >> 16); }

// Index order is part of every line code; never reorder.
inline constexpr std::array<Rgb, kPaletteSize> kPalette{{
    {255, 255, 255},  // 0 white
    {244, 179, 63},   // 1
    {203, 105, 197},  // 2
    {185, 214, 255},  // 3
    {231, 231, 42},   // 4
    {131, 212, 28},   // 5
    {247, 180, 214},  // 6
    {94, 94, 94},     // 7 dark grey
    {217, 217, 217},  // 8 light grey
    {24, 94, 122},    // 9
    {164, 83, 206},   // 10
    {34, 75, 175},    // 11
    {151, 103, 70},   // 12
    {99, 134, 46},    // 13
    {122, 7, 7},      // 14
    {28, 28, 32},     // 15 near black
}};

// Channels of palette entry `index` (0..15; other values wrap, taken modulo 16).
constexpr Rgb PaletteRgb(int index) {
    return kPalette[static_cast<unsigned>(index) & 15u];
}

// Palette entry `index` as a TColor (0..15; other values wrap, taken modulo 16).
constexpr TColor PaletteColour(int index) {
    const Rgb e = PaletteRgb(index);
    return MakeColour(e.red, e.green, e.blue);
}

// The index with the least mean absolute channel difference; ties go to the lower index.
int NearestPaletteIndex(TColor colour);

namespace detail {
// Every palette entry has a red channel of its own, so red alone picks the only
// candidate for an exact match; -1 marks reds that no entry has.
constexpr std::array<std::int8_t, 256> MakeRedLookup() {
    std::array<std::int8_t, 256> lookup{};
    for (auto& slot : lookup) slot = -1;
    for (int i = 0; i < kPaletteSize; ++i) {
        if (lookup[kPalette[i].red] >= 0) throw "palette reds must be distinct";
        lookup[kPalette[i].red] = static_cast<std::int8_t>(i);
    }
    return lookup;
}
inline constexpr std::array<std::int8_t, 256> kRedLookup = MakeRedLookup();
}  // namespace detail

// The index whose channels equal the arguments exactly, or none.
constexpr std::optional<int> PaletteIndexOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const int i = detail::kRedLookup[red];
    if (i < 0 || kPalette[i].green != green || kPalette[i].blue != blue) return std::nullopt;
    return i;
}

// Black text for indexes below 9, white from 9 on.
constexpr TColor IndexLabelColour(int index) { return index < 9 ? clBlack : clWhite; }

}  // namespace vantile
