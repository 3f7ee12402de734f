// The chunk layer of a PNG file: length, type, data and CRC-32, read in bounded blocks.
#pragma once

#include <cstdint>
#include <span>

#include "png_source.h"

namespace vantile {

// A chunk type's four letters as one big-endian number.
constexpr std::uint32_t ChunkType(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

inline constexpr std::uint32_t kIHDR = ChunkType("IHDR");
inline constexpr std::uint32_t kPLTE = ChunkType("PLTE");
inline constexpr std::uint32_t kIDAT = ChunkType("IDAT");
inline constexpr std::uint32_t kIEND = ChunkType("IEND");
inline constexpr std::uint32_t kgAMA = ChunkType("gAMA");
inline constexpr std::uint32_t ktRNS = ChunkType("tRNS");
inline constexpr std::uint32_t kcHRM = ChunkType("cHRM");

// Critical chunks have an upper-case first letter: bit 5 of the first byte clear.
constexpr bool IsCritical(std::uint32_t type) { return (type & 0x20000000u) == 0; }

// The 8 bytes every PNG file starts with.
inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The CRC-32 of the PNG standard (zlib's), continued from `crc`; start with 0.
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

// Reads one chunk at a time. Data is handed out in blocks so that a chunk's stated
// length is never allocated; the CRC runs over the blocks as they pass.
class ChunkReader {
public:
    enum class HeaderResult {
        kRead,       // length and type read
        kEndOfFile,  // the file ended exactly where a chunk should begin
        kCutShort,   // the file ended inside the length or the type
    };

    explicit ChunkReader(ByteSource& source) : source_(source) {}

    // Reads the next chunk's length and type.
    HeaderResult ReadHeader();
    std::uint32_t Type() const { return type_; }
    std::uint32_t Length() const { return length_; }
    // False when the file is known to end before the chunk's data and CRC do.
    bool FitsInFile() const;

    // The chunk's data bytes left to read.
    std::uint32_t DataLeft() const { return left_; }
    // The next block of the chunk's data, at most `max` bytes, empty when none is
    // left; throws EPngInvalidCRC when the file ends inside the data.
    std::span<const std::uint8_t> ReadData(std::size_t max);
    // Reads whatever data is left (kept nowhere) and the CRC; throws EPngInvalidCRC
    // when the CRC does not match or the file ends first.
    void FinishChunk();
    // Passes over the rest of the chunk and its CRC unread and untested.
    void SkipChunk();

private:
    ByteSource& source_;
    std::uint32_t type_ = 0;
    std::uint32_t length_ = 0;
    std::uint32_t left_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace vantile
