// The inflaters run side by side, for the tests and the room sweep: zlib builds the
// streams, and every call's status is logged so that two runs can be compared.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <zlib.h>

#include "pipeline/png_inflater.h"

namespace inflatertest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

// Scanline-like data: smooth runs with grain, so that encoders use long and short
// distances, literals and every kind of block.
Bytes Picture(std::size_t size, unsigned seed);
// `data` as one zlib stream.
Bytes Deflate(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY, int window_bits = 15,
              const Bytes& dictionary = {});

class Collector final : public vantile::InflateSink {
public:
    void Take(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    Bytes bytes_;
};

// Every call's status with the output so far, then the output.
struct Outcome {
    std::string calls;
    Bytes output;
    bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// "status@output so far/input read "; how much a failing call read is of no account.
std::string Logged(const vantile::InflateStep& step, std::size_t output);

// Feeds `stream` in pieces of `piece` bytes, at most `room` output bytes per call
// or, as the decoder does, in all (`budget`), until a call fails or ends, or no
// call can go on. What a call leaves unread is offered again, as zlib's callers do.
Outcome InflatedBy(vantile::Inflater& inflater, const Bytes& stream, std::size_t piece, std::uint64_t room = kNoLimit,
                   bool budget = false);
Outcome Inflated(vantile::InflateBackend backend, const Bytes& stream, std::size_t piece,
                 std::uint64_t room = kNoLimit, bool budget = false);

// Empty where the outcomes are the same; else both, up to just past their first difference.
std::string Difference(Outcome isal, Outcome zlib);

}  // namespace inflatertest
