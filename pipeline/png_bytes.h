// Reading the big-endian numbers of a PNG file's bytes.
#pragma once

#include <cstdint>

namespace vantile {

// The four bytes at `p` as one big-endian number: a chunk's length, type or CRC, a size.
constexpr std::uint32_t ReadBe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace vantile
