// A cheap integer hash that spreads every input bit: the benchmarks' repeatable noise.
#pragma once

#include <cstdint>

namespace bench {

inline std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

}  // namespace bench
