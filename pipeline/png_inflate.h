// The IDAT stream: one zlib stream inflated as its pieces arrive, chunk after chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace vantile {

// Receives the inflated bytes, one output block at a time.
class InflateSink {
public:
    virtual ~InflateSink() = default;
    // `bytes` is valid only during the call.
    virtual void Take(std::span<const std::uint8_t> bytes) = 0;
};

// zlib stays behind this class: no public header includes it.
class IdatStream {
public:
    IdatStream();
    ~IdatStream();
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    // Inflates all of `input`, handing each output block to `sink` (nullptr drops the
    // output). Stops at the end of the zlib stream; bytes after it are ignored.
    // Throws EPNGZLIBError with zlib's status text for a negative status or a
    // request for a preset dictionary.
    void Inflate(std::span<const std::uint8_t> input, InflateSink* sink);
    // True once the zlib stream has ended.
    bool Ended() const { return ended_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    bool ended_ = false;
};

}  // namespace vantile
