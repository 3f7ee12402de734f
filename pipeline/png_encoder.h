// PNG files of 8-bit RGB pictures, made one fixed way so that any writer given the
// same settings (libpng in the command) makes the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vantile {

// The settings, as libpng takes them: no row filter, zlib's default strategy, and
// level 3, the last of zlib's fast ones: on a full-height picture its files are at most
// 1.5 times level 6's, made in a third of the time on a noisy one.
inline constexpr int kPngCompressionLevel = 3;
inline constexpr int kPngWindowBits = 15;
inline constexpr int kPngMemLevel = 8;
// libpng's default compression buffer, and so the size of each IDAT but the last.
inline constexpr int kPngIdatSize = 8192;

// The file of a width x height picture (both at least 1) whose rows are `rgb`, 3 x
// width bytes each, top row first: signature, IHDR, IDATs, IEND. As libpng, a small
// picture is deflated with the least window that holds it and its zlib header states
// the least window that inflating it needs. Throws EOutOfMemory.
std::string EncodeRgbPng(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace vantile
