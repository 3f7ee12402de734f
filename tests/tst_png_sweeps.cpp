// Sweeps over small valid files: every prefix, and every byte damaged in turn, each
// with or without its chunk's CRC made right again. Each load must end in a picture
// or one of the decoder's messages; where the chunk rules fix which, that one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

#include "pipeline/png_bytes.h"
#include "tests/support/png_failure_texts.h"
#include "tests/support/png_writer.h"

using namespace pngtest;

namespace {

struct SweptFile {
    const char* name;
    std::function<Bytes()> make;
    // Every chunk is read and tested and nothing follows IEND: then no damaged byte,
    // a chunk's length or type included, leaves the file loading.
    bool every_damage_fails = false;
};

// 16 x 4, every pixel its own colour.
Image Good16x4() {
    return RgbImage(16, 4, [](std::uint32_t x, std::uint32_t y) { return 0x102030u + x * 0x010203u + y * 0x300000u; });
}

// Small files that between them have Adam7, IDAT runs with empty chunks, every
// ancillary chunk the decoder reads or skips, and a tail after IEND.
const SweptFile kFiles[] = {
    {"Rgb8TwoIdats", [] { return MakePng(Good16x4(), {.idat_sizes = {30}}); }},
    {"Adam7Rgb8EveryChunkRead", [] {
         return MakePng(Good16x4(), {.interlaced = true, .idat_sizes = {25, 0, 25},
                                     .before_idat = {Chunk("gAMA", Be32(45455)), Chunk("tEXt", {'k', 0, 'v'})}});
     }, true},
    {"Adam7Rgb8", [] {
         const Image image = RgbImage(20, 9, [](std::uint32_t x, std::uint32_t y) { return x * 0x0C0B0Au ^ y * 0x302010u; });
         return MakePng(image, {.interlaced = true, .idat_sizes = {17, 0, 23},
                                .before_idat = {Chunk("gAMA", Be32(45455)), Chunk("cHRM", Bytes(32, 3)), Chunk("tEXt", {'k', 0, 'v'})},
                                .after_idat = {Chunk("IDAT", {9, 9})}});
     }},
    {"Indexed2Bit", [] {
         const Image image = SampleImage(5, 7, 2, 3, [](std::uint32_t x, std::uint32_t y, int) { return x + y; });
         return MakePng(image, {.idat_sizes = {5, 5},
                                .before_idat = {Chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255}), Chunk("tRNS", {0, 128})}});
     }},
    {"Grey16WithTail", [] {
         const Image image = SampleImage(33, 3, 16, 0, [](std::uint32_t x, std::uint32_t y, int) { return x * 1999 + y * 7; });
         return Join({MakePng(image, {.filter = 4}), Bytes{0, 0, 0}});
     }},
    {"Rgba16Adam7", [] {
         const Image image = SampleImage(3, 11, 16, 6, [](std::uint32_t x, std::uint32_t y, int c) { return x * 40000 + y * 300 + c; });
         return MakePng(image, {.interlaced = true, .idat_sizes = {1, 2, 3, 5, 8}});
     }},
};

// One chunk of a file, where it lies and whether the decoder passes over it unread.
struct ChunkSpan {
    std::string type;
    std::size_t start, data, end;
    bool skipped;
};

// The chunks of a valid file. An IDAT is passed over once the rows are complete,
// which happens in the first IDAT after which IEND would make the file load.
std::vector<ChunkSpan> ChunksOf(const Bytes& file) {
    std::vector<ChunkSpan> chunks;
    bool complete = false;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t end = at + 12 + vantile::ReadBe32(&file[at]);
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        chunks.push_back({type, at, at + 8, end, type == "cHRM" || (type == "IDAT" && complete)});
        if (type == "IDAT" && !complete)
            complete = Outcome(Join({Bytes(file.begin(), file.begin() + end), Chunk("IEND", {})})) == "loaded";
        if (type == "IEND") break;
        at = end;
    }
    return chunks;
}

const ChunkSpan* ChunkAt(const std::vector<ChunkSpan>& chunks, std::size_t at) {
    for (const ChunkSpan& c : chunks)
        if (at >= c.start && at < c.end) return &c;
    return nullptr;
}

// The data of the IDAT run from its first chunk up to and including `last`.
Bytes RunData(const Bytes& file, const std::vector<ChunkSpan>& chunks, const ChunkSpan& last) {
    Bytes data;
    for (const ChunkSpan& c : chunks) {
        if (c.type != "IDAT" || c.skipped) continue;
        data.insert(data.end(), file.begin() + c.data, file.begin() + c.end - 4);
        if (c.start == last.start) break;
    }
    return data;
}

// How a file whose damage lies in the data of IDAT `c` must fail, judged by zlib
// alone: given the run's data up to the end of `c` and room for the rows only, a
// fault inflate meets there decides; else `c`'s CRC, which the damage broke.
std::string ExpectedForIdatData(const Bytes& damaged, const std::vector<ChunkSpan>& chunks, const ChunkSpan& c,
                                std::size_t rows_size) {
    Bytes data = RunData(damaged, chunks, c);
    Bytes out(rows_size);
    z_stream z{};
    inflateInit(&z);
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    const bool bytes_after_end = status == Z_STREAM_END && z.avail_out > 0 && z.avail_in > 0;
    inflateEnd(&z);
    if (status == Z_DATA_ERROR) return kDecompress + "data error (-3)";
    if (status == Z_NEED_DICT) return kDecompress + "need dictionary (2)";
    return bytes_after_end ? kMissingParts : kCrc;
}

// The size of the rows that a valid file's IDAT run inflates to.
std::size_t RowsSize(const Bytes& file, const std::vector<ChunkSpan>& chunks) {
    Bytes data = RunData(file, chunks, chunks.back());
    Bytes out(1 << 20);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    return size;
}

bool IsLoadFailure(const std::string& outcome) {
    const auto& texts = LoadFailureTexts();
    return std::find(texts.begin(), texts.end(), outcome) != texts.end();
}

class Sweeps : public testing::TestWithParam<SweptFile> {};

// A cut at a chunk's start leaves no next chunk; a cut inside a chunk that is read
// leaves it short; inside one that is passed over, again no next chunk. Only a
// prefix that holds IEND loads, and then it is the whole picture.
TEST_P(Sweeps, EveryPrefixEndsAsTheChunkRulesSay) {
    const Bytes file = GetParam().make();
    const vantile::Picture whole = vantile::LoadSourcePictureFromMemory(file);
    const auto chunks = ChunksOf(file);
    ASSERT_EQ(chunks.back().type, "IEND");
    for (std::size_t n = 0; n < file.size(); ++n) {
        const Bytes prefix(file.begin(), file.begin() + n);
        const ChunkSpan* cut = ChunkAt(chunks, n);
        if (!cut) {
            ASSERT_TRUE(n < 8 || n >= chunks.back().end);
            if (n < 8) {
                EXPECT_EQ(Outcome(prefix), kInvalidHeader) << n;
            } else {
                EXPECT_EQ(vantile::LoadSourcePictureFromMemory(prefix), whole) << n;
            }
            continue;
        }
        const bool short_chunk = n > cut->start && (n < cut->data || !cut->skipped);
        EXPECT_EQ(Outcome(prefix), short_chunk ? kCrc : kUnexpectedEnd)
            << "prefix of " << n << " bytes, in " << cut->type << " at " << cut->start;
    }
}

// Each byte in turn XOR 0xFF and each of its bits flipped. As stored, a damaged
// data or CRC byte of a chunk that is read fails that chunk's CRC, unless it lies
// in IDAT data and inflate meets a fault before the CRC is reached. A damaged byte
// in a chunk passed over, or after IEND, changes nothing.
TEST_P(Sweeps, EveryDamagedByteFailsAsItsChunkSays) {
    const Bytes file = GetParam().make();
    const vantile::Picture whole = vantile::LoadSourcePictureFromMemory(file);
    const auto chunks = ChunksOf(file);
    const std::size_t rows_size = RowsSize(file, chunks);
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (const int mask : {0xFF, 1, 2, 4, 8, 16, 32, 64, 128}) {
            Bytes damaged = file;
            damaged[at] ^= std::uint8_t(mask);
            const std::string outcome = Outcome(damaged);
            const ChunkSpan* c = ChunkAt(chunks, at);
            const std::string where = "byte " + std::to_string(at) + " ^ " + std::to_string(mask);
            if (at < 8) {
                EXPECT_EQ(outcome, kInvalidHeader) << where;
            } else if (!c || (c->skipped && at >= c->data)) {
                EXPECT_EQ(vantile::LoadSourcePictureFromMemory(damaged), whole) << where;
            } else if (c->type == "IDAT" && at >= c->data && at < c->end - 4) {
                EXPECT_EQ(outcome, ExpectedForIdatData(damaged, chunks, *c, rows_size)) << where;
            } else if (at >= c->data) {
                EXPECT_EQ(outcome, kCrc) << where;
            } else {
                // A damaged length or type: any of the decoder's own outcomes, a failure
                // where every chunk is read.
                if (GetParam().every_damage_fails) {
                    EXPECT_TRUE(IsLoadFailure(outcome)) << where << ": " << outcome;
                } else {
                    EXPECT_TRUE(outcome == "loaded" || IsLoadFailure(outcome)) << where << ": " << outcome;
                }
            }
        }
    }
}

// The same damage with every CRC made right, so that it reaches the chunk's
// content: the header fields, the palette, the zlib stream, the rows.
TEST_P(Sweeps, EveryDamagedByteBehindRightCrcsGivesADefinedResult) {
    const Bytes file = GetParam().make();
    for (std::size_t at = 8; at < file.size(); ++at) {
        for (const int mask : {0xFF, 1, 2, 4, 8, 16, 32, 64, 128}) {
            Bytes damaged = file;
            damaged[at] ^= std::uint8_t(mask);
            damaged = WithRightCrcs(std::move(damaged));
            try {
                const vantile::Picture picture = vantile::LoadSourcePictureFromMemory(damaged);
                EXPECT_EQ(picture.Width(), vantile::kLineColumns);
                EXPECT_GE(picture.Height(), 1);
            } catch (const vantile::Exception& e) {
                EXPECT_TRUE(IsLoadFailure(e.Message())) << "byte " << at << " ^ " << mask << ": " << e.Message();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Decoder, Sweeps, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<SweptFile>& info) { return std::string(info.param.name); });

}  // namespace
