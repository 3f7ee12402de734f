// The IDAT stream: one zlib stream inflated as its pieces arrive, chunk after chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "png_inflater.h"

namespace vantile {

// zlib and ISA-L stay behind this class: no public header includes them.
class IdatStream {
public:
    explicit IdatStream(InflateBackend backend = DefaultInflateBackend());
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
    std::unique_ptr<Inflater> inflater_;
    bool ended_ = false;
};

}  // namespace vantile
