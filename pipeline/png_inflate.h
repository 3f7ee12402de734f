// The IDAT stream: one zlib stream inflated as its pieces arrive, chunk after chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "png_inflater.h"

namespace vantile {

// Counts the KeepDecoderBuffers of this thread; while there are any, a finished
// stream's inflater is reset and kept for the next stream.
void KeepInflaters(bool keep);

// zlib and ISA-L stay behind this class: no public header includes them.
class IdatStream {
public:
    explicit IdatStream(InflateBackend backend = DefaultInflateBackend());
    ~IdatStream();
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    // Inflates from `input` into at most `room` output bytes, handing each output
    // block to `sink`, and returns how many input bytes it used. Stops when the
    // input is used up, the stream ends, or the room is used up and inflate cannot
    // go on without output: what it can read without writing (a block's end, the
    // checksum) it still reads, so a fault there is met. Throws EPNGZLIBError with
    // zlib's status text for a negative status or a request for a preset dictionary.
    std::size_t Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink);
    // True once the zlib stream has ended.
    bool Ended() const { return ended_; }

private:
    InflateBackend backend_;
    std::unique_ptr<Inflater> inflater_;
    bool ended_ = false;
};

}  // namespace vantile
