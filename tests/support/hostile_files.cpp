#include "hostile_files.h"

#include "png_failure_texts.h"

namespace pngtest {

namespace {

constexpr std::uint32_t kMax = 65535;

Bytes File(std::initializer_list<Bytes> chunks) { return Join({Signature(), Join(chunks)}); }

Bytes Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colour_type, int interlace = 0) {
    return Chunk("IHDR", IhdrData(width, height, depth, colour_type, interlace));
}

// A chunk header claiming `length` bytes, followed by only `data`.
Bytes ShortChunk(std::uint32_t length, const char* type, const Bytes& data) {
    return Join({Be32(length), Bytes(type, type + 4), data});
}

// The first `rows` rows of a 65535-wide RGB8 picture of zeros as an unfinished
// zlib stream: no final block, no checksum.
Bytes UnfinishedStream(std::size_t rows) {
    const Bytes row(1 + 3 * std::size_t{kMax}, 0);
    Bytes stream = RepeatingZlib(row, row, rows - 1);
    stream.resize(stream.size() - 6);
    return stream;
}

// `stream` as IDAT chunks of `size` bytes.
Bytes Idats(const Bytes& stream, std::size_t size) {
    Bytes out;
    for (std::size_t at = 0; at < stream.size(); at += size)
        out = Join({out, Chunk("IDAT", Bytes(stream.begin() + at, stream.begin() + std::min(at + size, stream.size())))});
    return out;
}

Bytes TinyStream() { return Zlib({0, 1, 2, 3, 4, 5, 6, 7}); }

std::uint8_t Hi(int x, int c) { return std::uint8_t(x * 16 + c * 85 + 1); }

}  // namespace

std::uint8_t CompressibleRed(int x) { return Hi(x, 0); }
std::uint8_t CompressibleGreen(int x) { return Hi(x, 1); }
std::uint8_t CompressibleBlue(int x) { return Hi(x, 2); }

Bytes CompressibleWidePicture(std::uint32_t height, std::uint32_t width) {
    Bytes first(1 + 8 * std::size_t{width}, 0);
    for (int x = 0; x < 16; ++x)
        for (int c = 0; c < 3; ++c) {
            first[1 + 8 * x + 2 * c] = Hi(x, c);
            first[2 + 8 * x + 2 * c] = 0x5A;  // low bytes do not count
        }
    Bytes up(first.size(), 0);
    up[0] = 2;
    return PngOfStream(IhdrData(width, height, 16, 6), RepeatingZlib(first, up, height - 1));
}

const std::vector<HostileFile>& HostileFiles() {
    static const std::vector<HostileFile> files = {
        // The whole picture would be 65535 * 65535 * 8 bytes = 32 GiB.
        {"HugeRgba16TinyIdat", [] { return File({Ihdr(kMax, kMax, 16, 6), Chunk("IDAT", TinyStream()), Chunk("IEND", {})}); }, kMissingParts},
        {"HugeRgba16Adam7TinyIdat", [] { return File({Ihdr(kMax, kMax, 16, 6, 1), Chunk("IDAT", TinyStream()), Chunk("IEND", {})}); }, kMissingParts},
        {"HugeGrey1Adam7TinyIdat", [] { return File({Ihdr(kMax, kMax, 1, 0, 1), Chunk("IDAT", TinyStream()), Chunk("IEND", {})}); }, kMissingParts},
        {"HugeRgba16NoIdat", [] { return File({Ihdr(kMax, kMax, 16, 6), Chunk("IEND", {})}); }, kNoData},
        // Stated lengths near 2^31 and 2^32 on files of a few dozen bytes.
        {"IhdrLength2Pow31", [] { return Join({Signature(), ShortChunk(0x80000000u, "IHDR", IhdrData(16, 4, 8, 2))}); }, kCrc},
        {"IdatLength2Pow31", [] { return File({Ihdr(16, 4, 8, 2), ShortChunk(0x80000000u, "IDAT", TinyStream())}); }, kCrc},
        {"IdatLength2Pow31Minus1", [] { return File({Ihdr(16, 4, 8, 2), ShortChunk(0x7FFFFFFFu, "IDAT", TinyStream())}); }, kCrc},
        {"IdatLength2Pow32Minus1", [] { return File({Ihdr(16, 4, 8, 2), ShortChunk(0xFFFFFFFFu, "IDAT", TinyStream())}); }, kCrc},
        // Length + 12 wraps around in 32 bits.
        {"IdatLength2Pow32Minus12", [] { return File({Ihdr(16, 4, 8, 2), ShortChunk(0xFFFFFFF4u, "IDAT", TinyStream())}); }, kCrc},
        // Indexed data with no palette: a fault of the type, ahead of the cut.
        {"IndexedIdatLength2Pow31NoPalette", [] { return File({Ihdr(3, 3, 1, 3), ShortChunk(0x80000000u, "IDAT", TinyStream())}); }, kInvalidPalette},
        {"PaletteLength2Pow31", [] { return File({Ihdr(16, 4, 8, 3), ShortChunk(0x80000000u, "PLTE", {1, 2, 3})}); }, kCrc},
        {"TextLength2Pow32Minus1", [] { return File({Ihdr(16, 4, 8, 2), ShortChunk(0xFFFFFFFFu, "tEXt", {'k', 0})}); }, kCrc},
        {"IendLength2Pow31", [] { return File({Ihdr(16, 1, 8, 2), Chunk("IDAT", Zlib(Bytes(49, 0))), ShortChunk(0x80000000u, "IEND", {})}); }, kCrc},
        {"SecondIdatLength2Pow32Minus1", [] { return File({Ihdr(kMax, 4, 8, 2), Chunk("IDAT", UnfinishedStream(2)), ShortChunk(0xFFFFFFFFu, "IDAT", {0})}); }, kCrc},
        // IDAT data is inflated as it arrives, whatever the stated length: a fault in
        // the bytes present comes before the cut.
        {"DamagedIdatLength2Pow31", [] { return File({Ihdr(16, 4, 8, 2), ShortChunk(0x80000000u, "IDAT", {0x78, 0x01, 0x07, 0x00})}); }, kDecompress + "data error (-3)"},
        // The rows end in the first 64 KiB; inflate reads on without writing through
        // 100 KB of empty blocks to a wrong checksum, however the data arrives.
        {"ChecksumWrongAfterManyEmptyBlocks", [] {
             Bytes stream = Join({{0x78, 0x01}, StoredBlock(Bytes(4 * 49, 0), false)});
             const Bytes empty = StoredBlock({}, false);
             for (int i = 0; i < 20000; ++i) stream.insert(stream.end(), empty.begin(), empty.end());
             return File({Ihdr(16, 4, 8, 2), Chunk("IDAT", Join({stream, StoredBlock({}, true), Be32(12345)})), Chunk("IEND", {})});
         }, kDecompress + "data error (-3)"},
        // Passed over by length: the end of the file comes where the next chunk should.
        {"ChrmLength2Pow32Minus1", [] { return File({Ihdr(16, 4, 8, 2), ShortChunk(0xFFFFFFFFu, "cHRM", Bytes(32, 0))}); }, kUnexpectedEnd},
        {"IdatAfterRowsLength2Pow31", [] { return File({Ihdr(16, 1, 8, 2), Chunk("IDAT", Zlib(Bytes(49, 0))), ShortChunk(0x80000000u, "IDAT", {1})}); }, kUnexpectedEnd},
        // IDAT runs that go on until the file ends.
        {"IdatRunToEndOfFile", [] { return File({Ihdr(kMax, kMax, 8, 2), Idats(UnfinishedStream(64), 4096)}); }, kUnexpectedEnd},
        {"EmptyIdatsToEndOfFile", [] {
             Bytes empties;
             for (int i = 0; i < 5000; ++i) empties = Join({empties, Chunk("IDAT", {})});
             return File({Ihdr(kMax, kMax, 8, 2), Idats(UnfinishedStream(8), 4096), empties});
         }, kUnexpectedEnd},
        {"IdatRunCutInsideData", [] { Bytes f = File({Ihdr(kMax, kMax, 8, 2), Idats(UnfinishedStream(64), 4096)}); f.resize(f.size() - 100); return f; }, kCrc},
        {"UnfinishedStreamThenIend", [] { return File({Ihdr(kMax, kMax, 8, 2), Idats(UnfinishedStream(64), 4096), Chunk("IEND", {})}); }, kMissingParts},
        // zlib streams that end early or cannot be read.
        {"StreamEndsAfterOneOfManyRows", [] {
             const Bytes row(1 + 3 * std::size_t{kMax}, 0);
             return File({Ihdr(kMax, kMax, 8, 2), Chunk("IDAT", RepeatingZlib(row, row, 0)), Chunk("IEND", {})});
         }, kMissingParts},
        {"EmptyStoredStream", [] { return File({Ihdr(16, 4, 8, 2), Chunk("IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0, 0, 0, 1}), Chunk("IEND", {})}); }, kMissingParts},
        // 0x78 0xBB: FDICT set, FCHECK right; the header is split across two IDATs.
        {"DictionaryHeaderSplitAcrossIdats", [] { return File({Ihdr(16, 4, 8, 2), Chunk("IDAT", {0x78}), Chunk("IDAT", {0xBB, 0, 0, 0, 1, 0x03, 0x00}), Chunk("IEND", {})}); }, kDecompress + "need dictionary (2)"},
        {"DictionaryOnHugeHeader", [] { return File({Ihdr(kMax, kMax, 16, 6), Chunk("IDAT", {0x78, 0xBB, 0, 0, 0, 1}), Chunk("IEND", {})}); }, kDecompress + "need dictionary (2)"},
        {"HeaderCheckWrong", [] { return File({Ihdr(16, 4, 8, 2), Chunk("IDAT", {0x78, 0x9D, 0x03, 0x00}), Chunk("IEND", {})}); }, kDecompress + "data error (-3)"},
        // CINFO 8: a 64 KiB window, which deflate does not have.
        {"WindowTooLarge", [] { return File({Ihdr(16, 4, 8, 2), Chunk("IDAT", {0x88, 0x1C, 0x03, 0x00}), Chunk("IEND", {})}); }, kDecompress + "data error (-3)"},
        {"StoredBlockLengthsDisagree", [] { return File({Ihdr(16, 4, 8, 2), Chunk("IDAT", {0x78, 0x01, 0x01, 0x10, 0x00, 0xEF, 0xEE}), Chunk("IEND", {})}); }, kDecompress + "data error (-3)"},
        {"BlockType3", [] { return File({Ihdr(16, 4, 8, 2), Chunk("IDAT", {0x78, 0x01, 0x07, 0x00}), Chunk("IEND", {})}); }, kDecompress + "data error (-3)"},
    };
    return files;
}

}  // namespace pngtest
