// Indexed PNG files of a few colours, made one fixed way so that any writer given the
// same settings (libpng in the command) makes the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "colour/palette.h"

namespace vantile {

// The settings, as libpng takes them: no row filter, zlib's default strategy, and
// level 3, the last of zlib's fast levels: the files are previews, made while the
// user waits, so speed goes before the last tenths of their size.
inline constexpr int kPngCompressionLevel = 3;
inline constexpr int kPngWindowBits = 15;
inline constexpr int kPngMemLevel = 8;
// libpng's default compression buffer, and so the size of each IDAT but the last.
inline constexpr int kPngIdatSize = 8192;

// The file of a width x height picture (both at least 1) of 8-bit indexes into
// `colours` (1 to 256 of them), `indexes` holding the rows top first: signature, IHDR,
// PLTE, IDATs, IEND. As libpng, a small picture is deflated with the least window that
// holds it, and its zlib header states the least window that inflating needs. Throws
// EOutOfMemory.
std::string EncodeIndexedPng(int width, int height, std::span<const Rgb> colours,
                             std::span<const std::uint8_t> indexes);

}  // namespace vantile
