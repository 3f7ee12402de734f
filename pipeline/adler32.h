// The Adler-32 of a zlib stream's output, zlib's value computed 16 bytes at a time.
#pragma once

#include <cstdint>
#include <span>

namespace vantile {

// `adler` (1 for a new stream) carried over `bytes`, as zlib's adler32 gives it.
std::uint32_t Adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes);

}  // namespace vantile
