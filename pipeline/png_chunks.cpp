#include "png_chunks.h"

#include <zlib.h>
#if VANTILE_INFLATE_ISAL
#include "png_inflater_isal_library.h"
#endif

#include <algorithm>
#include <limits>

#include "failures.h"
#include "png_bytes.h"
#include "vector_state.h"

namespace vantile {

namespace {

// The block size used when data is read only to be tested.
constexpr std::size_t kTestBlock = 64 * 1024;

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
#if VANTILE_INFLATE_ISAL
    // ISA-L's CRC-32 is zlib's, several times as fast; it is used once an inflater
    // has loaded ISA-L, so that a small picture's chunks do not load it.
    if (const IsalCalls* isal = LoadedIsal()) {
        crc = isal->crc32(crc, bytes.data(), bytes.size());
        ClearUpperVectorHalves();
        return crc;
    }
#endif
    // zlib takes a uInt length; feed very long spans in pieces.
    constexpr std::size_t kMaxPiece = std::numeric_limits<uInt>::max();
    while (!bytes.empty()) {
        const std::size_t n = std::min(bytes.size(), kMaxPiece);
        crc = static_cast<std::uint32_t>(::crc32(crc, bytes.data(), static_cast<uInt>(n)));
        bytes = bytes.subspan(n);
    }
    return crc;
}

ChunkReader::HeaderResult ChunkReader::ReadHeader() {
    std::uint8_t header[8];
    const std::size_t got = ReadExact(source_, header, sizeof header);
    if (got == 0) return HeaderResult::kEndOfFile;
    if (got < sizeof header) return HeaderResult::kCutShort;
    length_ = left_ = ReadBe32(header);
    type_ = ReadBe32(header + 4);
    crc_ = Crc32(0, std::span<const std::uint8_t>(header + 4, 4));
    return HeaderResult::kRead;
}

bool ChunkReader::FitsInFile() const {
    const auto remaining = source_.Remaining();
    return !remaining || std::uint64_t{left_} + 4 <= *remaining;
}

std::span<const std::uint8_t> ChunkReader::ReadData(std::size_t max) {
    if (left_ == 0 || max == 0) return {};
    const auto block = source_.Read(std::min<std::size_t>(max, left_));
    if (block.empty()) throw EPngInvalidCRC();
    left_ -= static_cast<std::uint32_t>(block.size());
    crc_ = Crc32(crc_, block);
    return block;
}

void ChunkReader::FinishChunk() {
    while (left_ > 0) ReadData(kTestBlock);
    std::uint8_t stored[4];
    if (ReadExact(source_, stored, sizeof stored) < sizeof stored) throw EPngInvalidCRC();
    if (ReadBe32(stored) != crc_) throw EPngInvalidCRC();
}

void ChunkReader::SkipChunk() {
    source_.Skip(std::uint64_t{left_} + 4);
    left_ = 0;
}

}  // namespace vantile
