// The inflaters alone: zlib's is the reference, ISA-L's must give the same status
// after every call and the same bytes, however the stream is cut, fed or damaged.
#include <gtest/gtest.h>
#include <zlib.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_chunks.h"
#include "pipeline/png_decoder.h"
#include "pipeline/png_inflater.h"
#if VANTILE_HAVE_ISAL
#include "pipeline/png_inflater_isal_codes.h"
#endif
#include "pipeline/png_source.h"
#include "tests/support/inflater_runs.h"
#include "tests/support/png_writer.h"

namespace {

using inflatertest::Bytes;
using inflatertest::Collector;
using inflatertest::Deflate;
using inflatertest::Inflated;
using inflatertest::InflatedBy;
using inflatertest::kNoLimit;
using inflatertest::Logged;
using inflatertest::Outcome;
using vantile::InflateBackend;
using vantile::InflateStatus;

// ISA-L's outcome against zlib's, shown up to just past their first difference.
testing::AssertionResult Same(const Outcome& isal, const Outcome& zlib) {
    const std::string difference = inflatertest::Difference(isal, zlib);
    if (difference.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << difference;
}

bool HasIsal() { return vantile::HasInflateBackend(InflateBackend::kIsal); }

// The two backends agree on `stream` fed every way in `pieces`, at every room in `rooms`.
void ExpectSame(const Bytes& stream, const std::vector<std::size_t>& pieces,
                const std::vector<std::uint64_t>& rooms, const std::string& what) {
    if (!HasIsal()) return;
    for (const std::size_t piece : pieces)
        for (const std::uint64_t room : rooms)
            for (const bool budget : {false, true})
                ASSERT_TRUE(Same(Inflated(InflateBackend::kIsal, stream, piece, room, budget),
                                 Inflated(InflateBackend::kZlib, stream, piece, room, budget)))
                    << what << ", pieces of " << piece << (budget ? ", room in all " : ", room per call ") << room;
}

const Bytes& Data() {
    static const Bytes data = inflatertest::Picture(400000, 1);
    return data;
}

// The chunk layer's CRC-32 (ISA-L's in an ISA-L build) is zlib's, continued over any split.
TEST(ChunkCrc, IsZlibsOverEverySplit) {
    const Bytes& data = Data();
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(64), std::size_t(1000), data.size()}) {
        const auto zlib = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(size)));
        EXPECT_EQ(vantile::Crc32(0, {data.data(), size}), zlib) << size;
        for (std::size_t cut = 0; cut <= size; cut += 1 + size / 13) {
            const std::uint32_t first = vantile::Crc32(0, {data.data(), cut});
            EXPECT_EQ(vantile::Crc32(first, {data.data() + cut, size - cut}), zlib) << size << " cut at " << cut;
        }
    }
}

TEST(Inflater, ZlibStatusTextsAreZlibs) {
    EXPECT_EQ(vantile::InflateStatusText(InflateStatus::kDataError), "data error (-3)");
    EXPECT_EQ(vantile::InflateStatusText(InflateStatus::kNeedDictionary), "need dictionary (2)");
    EXPECT_EQ(vantile::InflateStatusText(InflateStatus::kStreamError), "stream error (-2)");
    EXPECT_EQ(vantile::InflateStatusText(InflateStatus::kMemoryError), "insufficient memory (-4)");
    EXPECT_EQ(vantile::InflateStatusText(InflateStatus::kBufferError), "buffer error (-5)");
    EXPECT_EQ(vantile::InflateStatusText(InflateStatus::kFileError), "file error (-1)");
    EXPECT_EQ(vantile::InflateStatusText(InflateStatus::kVersionError), "incompatible version (-6)");
}

struct Encoding {
    const char* name;
    int level, strategy, window_bits;
};

void PrintTo(const Encoding& encoding, std::ostream* out) { *out << encoding.name; }

class ValidStreams : public testing::TestWithParam<Encoding> {};

// Every level and strategy, stored and fixed blocks included, and smaller windows.
TEST_P(ValidStreams, InflateToTheDataAndAgree) {
    const Encoding& e = GetParam();
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(5000), Data().size()}) {
        const Bytes data(Data().begin(), Data().begin() + static_cast<std::ptrdiff_t>(size));
        const Bytes stream = Deflate(data, e.level, e.strategy, e.window_bits);
        const Outcome zlib = Inflated(InflateBackend::kZlib, stream, 65536);
        EXPECT_EQ(zlib.output, data) << size;
        EXPECT_NE(zlib.calls.find("stream end"), std::string::npos) << size;
        ExpectSame(stream, {1, 13, 4096, 65536, stream.size() + 1}, {kNoLimit, size, size + 1, 100, 1},
                   std::to_string(size) + " bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ValidStreams,
    testing::Values(Encoding{"Stored", 0, Z_DEFAULT_STRATEGY, 15}, Encoding{"Level1", 1, Z_DEFAULT_STRATEGY, 15},
                    Encoding{"Level3", 3, Z_DEFAULT_STRATEGY, 15}, Encoding{"Level6", 6, Z_DEFAULT_STRATEGY, 15},
                    Encoding{"Level9", 9, Z_DEFAULT_STRATEGY, 15}, Encoding{"Filtered", 6, Z_FILTERED, 15},
                    Encoding{"HuffmanOnly", 6, Z_HUFFMAN_ONLY, 15}, Encoding{"Rle", 6, Z_RLE, 15},
                    Encoding{"Fixed", 6, Z_FIXED, 15}, Encoding{"Window512", 6, Z_DEFAULT_STRATEGY, 9},
                    Encoding{"Window16K", 9, Z_DEFAULT_STRATEGY, 14}),
    [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

// A stream cut anywhere, fed whole or a byte at a time, and split in two anywhere:
// the Adler-32 split across two pieces among them.
TEST(Inflater, EveryPrefixAndEverySplitAgree) {
    if (!HasIsal()) GTEST_SKIP() << "ISA-L is not built in";
    const Bytes data(Data().begin(), Data().begin() + 3000);
    for (const int level : {0, 1, 6, 9}) {
        const Bytes stream = Deflate(data, level);
        for (std::size_t size = 0; size <= stream.size(); ++size) {
            const Bytes prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_TRUE(Same(Inflated(InflateBackend::kIsal, prefix, 65536), Inflated(InflateBackend::kZlib, prefix, 65536)))
                << "level " << level << ", prefix " << size;
            // Two pieces, cut at `size`.
            const auto halves = [&](InflateBackend backend) {
                const auto inflater = vantile::MakeInflater(backend);
                Collector sink;
                std::string calls;
                for (const auto& part : {Bytes(stream.begin(), stream.begin() + size), Bytes(stream.begin() + size, stream.end())}) {
                    const vantile::InflateStep step = inflater->Inflate(part, kNoLimit, sink);
                    calls += Logged(step, sink.bytes_.size());
                }
                return Outcome{calls, sink.bytes_};
            };
            ASSERT_TRUE(Same(halves(InflateBackend::kIsal), halves(InflateBackend::kZlib))) << "level " << level << ", cut " << size;
        }
        ExpectSame(stream, {1}, {kNoLimit, 7}, "level " + std::to_string(level));
    }
    // A long stream, cut at steps through many blocks.
    const Bytes stream = Deflate(Data(), 6);
    for (std::size_t size = 0; size <= stream.size(); size += 997) {
        const Bytes prefix(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
        ASSERT_TRUE(Same(Inflated(InflateBackend::kIsal, prefix, 4096), Inflated(InflateBackend::kZlib, prefix, 4096))) << size;
    }
}

// Every byte of a short stream changed.
TEST(Inflater, DamagedBytesAgree) {
    if (!HasIsal()) GTEST_SKIP() << "ISA-L is not built in";
    const Bytes data(Data().begin(), Data().begin() + 2000);
    for (const int level : {1, 6, 9}) {
        const Bytes stream = Deflate(data, level, level == 1 ? Z_FIXED : Z_DEFAULT_STRATEGY);
        for (std::size_t at = 0; at < stream.size(); ++at)
            for (const std::uint8_t mask : {std::uint8_t(0x01), std::uint8_t(0x10), std::uint8_t(0xFF)}) {
                Bytes broken = stream;
                broken[at] ^= mask;
                for (const std::size_t piece : {std::size_t(3), std::size_t(65536)})
                    ASSERT_TRUE(Same(Inflated(InflateBackend::kIsal, broken, piece), Inflated(InflateBackend::kZlib, broken, piece)))
                        << "level " << level << ", byte " << at << " ^ " << int(mask) << ", pieces of " << piece;
            }
    }
}

// Random bytes of a long stream changed, the room given in all.
TEST(Inflater, DamagedBytesOfALongStreamAgree) {
    if (!HasIsal()) GTEST_SKIP() << "ISA-L is not built in";
    std::mt19937 random(7);
    const Bytes stream = Deflate(Data(), 6);
    for (int trial = 0; trial < 400; ++trial) {
        Bytes broken = stream;
        broken[random() % broken.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
        for (const std::uint64_t room : {kNoLimit, std::uint64_t(Data().size() / 2)})
            ASSERT_TRUE(Same(Inflated(InflateBackend::kIsal, broken, 65536, room, true),
                             Inflated(InflateBackend::kZlib, broken, 65536, room, true)))
                << "trial " << trial;
    }
}

// Every 2-byte header: check bits, method, window size and dictionary flag.
TEST(Inflater, EveryHeaderAgrees) {
    const Bytes body = Deflate(Bytes(Data().begin(), Data().begin() + 70000), 6);
    for (unsigned header = 0; header < 65536; ++header) {
        Bytes stream = body;
        stream[0] = static_cast<std::uint8_t>(header >> 8);
        stream[1] = static_cast<std::uint8_t>(header);
        const Outcome zlib = Inflated(InflateBackend::kZlib, stream, 65536);
        if (header % 31 != 0 || (header >> 8 & 15) != 8 || (header >> 12) > 7) {
            ASSERT_EQ(zlib.calls.substr(0, 17), "data error (-3)@0") << header;
        } else if (header & 0x20) {
            ASSERT_EQ(zlib.calls.substr(0, 21), "need dictionary (2)@0") << header;
        }
        if (HasIsal()) {
            ASSERT_TRUE(Same(Inflated(InflateBackend::kIsal, stream, 65536), zlib)) << header;
        }
    }
}

// A header's window smaller than the distances used: zlib keeps its 32 KiB window,
// and so must ISA-L's inflater.
TEST(Inflater, WindowsSmallerThanTheDistancesAgree) {
    const Bytes stream = Deflate(Data(), 9);
    for (unsigned cinfo = 0; cinfo < 7; ++cinfo) {
        Bytes patched = stream;
        patched[0] = static_cast<std::uint8_t>(cinfo << 4 | 8);
        patched[1] = static_cast<std::uint8_t>(patched[1] & 0xE0);
        patched[1] = static_cast<std::uint8_t>(patched[1] + (31 - (patched[0] * 256 + patched[1]) % 31) % 31);
        EXPECT_EQ(Inflated(InflateBackend::kZlib, patched, 65536).output, Data()) << cinfo;
        ExpectSame(patched, {1000, 65536}, {kNoLimit, 300, 70000}, "window bits " + std::to_string(cinfo + 8));
    }
}

TEST(Inflater, DictionaryWrongAdlerAndTrailingBytesAgree) {
    const Bytes data(Data().begin(), Data().begin() + 100000);
    const Bytes with_dictionary = Deflate(data, 6, Z_DEFAULT_STRATEGY, 15, Bytes(data.begin(), data.begin() + 100));
    EXPECT_NE(Inflated(InflateBackend::kZlib, with_dictionary, 65536).calls.find("need dictionary (2)"), std::string::npos);
    ExpectSame(with_dictionary, {1, 2, 3, 5, 6, 7, 65536}, {kNoLimit}, "dictionary");

    const Bytes stream = Deflate(data, 6);
    for (std::size_t byte = 1; byte <= 4; ++byte) {
        Bytes wrong = stream;
        wrong[wrong.size() - byte] ^= 0x40;
        EXPECT_NE(Inflated(InflateBackend::kZlib, wrong, 65536).calls.find("data error (-3)"), std::string::npos);
        ExpectSame(wrong, {1, 2, 3, 4, 4096, 65536}, {kNoLimit, data.size(), data.size() - 1}, "Adler byte " + std::to_string(byte));
    }
    Bytes trailing = stream;
    trailing.insert(trailing.end(), {0x00, 0xFF, 0x12, 0x34, 0x56});
    EXPECT_EQ(Inflated(InflateBackend::kZlib, trailing, 65536).output, data);
    ExpectSame(trailing, {1, 4096, 65536}, {kNoLimit, data.size()}, "trailing bytes");
}

// The output offsets at which the blocks of `stream` end, by zlib.
std::vector<std::uint64_t> BlockEnds(const Bytes& stream) {
    z_stream z{};
    inflateInit(&z);
    Bytes out(1 << 20);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    std::vector<std::uint64_t> ends;
    for (int status = Z_OK; status == Z_OK;) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_BLOCK);
        // zlib adds 128 to data_type where it stopped right after a block's end.
        if ((status == Z_STREAM_END || (z.data_type & 128)) && z.total_out > 0 &&
            (ends.empty() || ends.back() != z.total_out))
            ends.push_back(z.total_out);
    }
    inflateEnd(&z);
    return ends;
}

// The places where the ISA-L inflater's buffers and hand-overs have edges, each met by
// a room that ends one byte before, on and one byte after it, in every kind of block.
enum class Edge { kStart, kHistory, kBlockEnds, kWindowFull, kStreamEnd };

struct RoomEdge {
    const char* what;
    Edge edge;
    std::size_t data_size;  // enough output to reach the edge
};

// The rooms one byte either side of `edge` and on it.
std::vector<std::uint64_t> RoomsAround(Edge edge, const Bytes& stream, std::size_t size) {
    constexpr std::uint64_t kHistory = 32 * 1024, kOutputBlock = 64 * 1024, kWindow = kHistory + 2 * kOutputBlock;
    std::vector<std::uint64_t> at;
    switch (edge) {
        case Edge::kStart: at = {1}; break;
        case Edge::kHistory: at = {kHistory}; break;
        case Edge::kBlockEnds: at = BlockEnds(stream); break;
        case Edge::kWindowFull: at = {kWindow}; break;
        case Edge::kStreamEnd: at = {size}; break;
    }
    std::vector<std::uint64_t> rooms;
    for (const std::uint64_t place : at)
        for (const std::uint64_t room : {place - 1, place, place + 1}) rooms.push_back(room);
    return rooms;
}

// The room, given in all as the decoder gives it, ends at each edge, in stored, fixed
// and dynamic blocks and with a small window, the stream whole and with its Adler-32
// wrong: a fault or the stream's end just past the room is still met.
TEST(Inflater, TheRoomEndingAtEachEdgeAgrees) {
    if (!HasIsal()) GTEST_SKIP() << "ISA-L is not built in";
    const RoomEdge edges[] = {
        // No room at all, one byte, two: the stream header and a block header are
        // read with nothing written.
        {"the start", Edge::kStart, 140000},
        // zlib decodes the first 32 KiB and hands the stream to ISA-L at the first
        // block end past them.
        {"32 KiB", Edge::kHistory, 140000},
        // zlib reads on past a filled room to the block's end or into the next header;
        // ISA-L's block stops there, and zlib takes the block over from its start.
        {"a block's end", Edge::kBlockEnds, 140000},
        // ISA-L's output after the 32 KiB history fills the window's two 64 KiB
        // blocks, and the window moves, the block's history copied out.
        {"the window's end", Edge::kWindowFull, 200000},
        // The last byte, and the Adler-32 after it still read with the room used up.
        {"the stream's end", Edge::kStreamEnd, 140000},
    };
    for (const RoomEdge& edge : edges) {
        const Bytes data(Data().begin(), Data().begin() + static_cast<std::ptrdiff_t>(edge.data_size));
        const std::pair<const char*, Bytes> streams[] = {
            {"stored", Deflate(data, 0)},
            {"fixed", Deflate(data, 6, Z_FIXED)},
            {"dynamic", Deflate(data, 6)},
            {"dynamic, 512-byte window", Deflate(data, 9, Z_DEFAULT_STRATEGY, 9)},
        };
        for (const auto& [blocks, stream] : streams) {
            Bytes broken = stream;
            broken.back() ^= 1;
            const Bytes* const both[] = {&stream, &broken};
            for (const std::uint64_t room : RoomsAround(edge.edge, stream, data.size()))
                for (const std::size_t piece : {std::size_t(1000), std::size_t(65536)})
                    for (const Bytes* s : both)
                        ASSERT_TRUE(Same(Inflated(InflateBackend::kIsal, *s, piece, room, true),
                                         Inflated(InflateBackend::kZlib, *s, piece, room, true)))
                            << blocks << (s == &broken ? ", Adler-32 wrong" : "") << ", room at " << edge.what
                            << ": " << room << ", pieces of " << piece;
        }
    }
}

// Bits as deflate packs them: values from the least significant bit, Huffman codes
// from their first bit.
class BitWriter {
public:
    void Bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Put((value >> i) & 1);
    }
    void Code(const char* code) {
        for (; *code; ++code) Put(*code == '1');
    }
    void Align() {
        while (used_ != 0) Put(0);
    }
    void Byte(std::uint8_t byte) { Bits(byte, 8); }
    // A stored block of `data`, from wherever the bits stand.
    void Stored(const Bytes& data, bool last = false) {
        Bits(last ? 1 : 0, 1);
        Bits(0, 2);
        Align();
        Bits(static_cast<std::uint32_t>(data.size()), 16);
        Bits(~static_cast<std::uint32_t>(data.size()) & 0xFFFF, 16);
        for (const std::uint8_t b : data) Byte(b);
    }
    // The stream's end on the next byte: the Adler-32 of all of `data`.
    void Adler(const Bytes& data) {
        Align();
        const auto adler = static_cast<std::uint32_t>(adler32(1, data.data(), static_cast<uInt>(data.size())));
        for (int shift = 24; shift >= 0; shift -= 8) Byte(static_cast<std::uint8_t>(adler >> shift));
    }
    Bytes bytes_;

private:
    void Put(bool bit) {
        if (used_ == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= static_cast<std::uint8_t>(1 << used_);
        used_ = (used_ + 1) % 8;
    }
    int used_ = 0;
};

// A block that ends within the last byte of its header, a fixed block's header after
// it in the same byte: ISA-L reads on into the next block where zlib has read only
// the first header. 40000 stored bytes first, so that ISA-L decodes these blocks.
TEST(Inflater, ABlockEndingInItsHeadersLastByteAgrees) {
    BitWriter w;
    w.Byte(0x78);
    w.Byte(0x01);
    const Bytes stored(40000, 'B');
    w.Stored(stored);
    // Dynamic: literal 0 and end of block, 1 bit each; no distances.
    w.Bits(0, 1);
    w.Bits(2, 2);
    w.Bits(0, 5);   // 257 literal/length codes
    w.Bits(0, 5);   // 1 distance code
    w.Bits(14, 4);  // 18 code length codes
    // In the order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: 18 gets 1 bit, 0 and 1 get 2.
    for (const int length : {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) w.Bits(length, 3);
    // Code lengths: 18 is "0", 0 is "10", 1 is "11".
    w.Code("11");                 // literal 0: 1 bit
    w.Code("0"), w.Bits(127, 7);  // 138 zeros
    w.Code("0"), w.Bits(104, 7);  // 115 zeros
    w.Code("10"), w.Code("10");   // 2 zeros: literals 1 to 255 have none
    w.Code("11");                 // end of block: 1 bit
    w.Code("10");                 // no distance code
    w.Code("1");                  // end of block, 7 bits of the byte still free
    w.Bits(1, 1);                 // the last block,
    w.Bits(1, 2);                 // fixed
    w.Code("01110001");           // 'A'
    w.Code("0000000");            // end of block
    Bytes data = stored;
    data.push_back('A');
    w.Adler(data);

    const Outcome zlib = Inflated(InflateBackend::kZlib, w.bytes_, 65536);
    EXPECT_EQ(zlib.output, data);
    EXPECT_NE(zlib.calls.find("stream end"), std::string::npos);
    ExpectSame(w.bytes_, {1, 5, 40011, 65536}, {kNoLimit, 40000, 40001}, "a block ending in its header's byte");
}

// ISA-L reads a block where it lies, the bits of its first byte put in its bit buffer:
// a fixed block begun at each bit of a byte, after 40000 stored bytes (zlib's part) and
// a fixed block of 0 to 7 literals of 9 bits, fed a byte at a time and in larger pieces.
TEST(Inflater, ABlockBegunAtEachBitOfAByteAgrees) {
    for (int nine_bit_literals = 0; nine_bit_literals < 8; ++nine_bit_literals) {
        BitWriter w;
        w.Byte(0x78);
        w.Byte(0x01);
        Bytes data(40000, 'S');
        w.Stored(data);
        w.Bits(0, 1);
        w.Bits(1, 2);
        for (int i = 0; i < nine_bit_literals; ++i) w.Code("111001000"), data.push_back(200);
        w.Code("0000000");
        // The block under test: 'A' and 'B', then a match of 10 bytes 2 back, 500 times.
        w.Bits(1, 1);
        w.Bits(1, 2);
        for (int i = 0; i < 500; ++i) {
            w.Code("01110001"), data.push_back('A');
            w.Code("01110010"), data.push_back('B');
            w.Code("0001000");  // length 10
            w.Code("00001");    // distance 2
            for (int k = 0; k < 10; ++k) data.push_back(data[data.size() - 2]);
        }
        w.Code("0000000");
        w.Adler(data);
        const int first_bit = (3 + 9 * nine_bit_literals + 7) % 8;
        ASSERT_EQ(Inflated(InflateBackend::kZlib, w.bytes_, 65536).output, data) << "begun at bit " << first_bit;
        ExpectSame(w.bytes_, {1, 3, 40006, 65536}, {kNoLimit, 40001, 46000},
                   "a block begun at bit " + std::to_string(first_bit));
    }
}

// A block with its own codes, written from its code lengths: the canonical codes of
// `lengths`, MSB first as BitWriter::Code takes them ("" for an unused symbol).
std::vector<std::string> CanonicalCodes(const std::vector<int>& lengths) {
    int count[16] = {};
    for (const int length : lengths) ++count[length];
    count[0] = 0;
    int next[16] = {};
    for (int length = 1, code = 0; length < 16; ++length) next[length] = code = (code + count[length - 1]) << 1;
    std::vector<std::string> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        const int length = lengths[s];
        if (length == 0) continue;
        const int code = next[length]++;
        for (int bit = length - 1; bit >= 0; --bit) codes[s] += (code >> bit) & 1 ? '1' : '0';
    }
    return codes;
}

struct CodeHeader {
    const char* what;
    std::vector<int> literals;   // lengths by symbol, 257 to 287 of them
    std::vector<int> distances;  // 1 to 32 of them
    // The code-length code's lengths, symbols 0 to 18: 0 to 15 of 5 bits, 16 of 2,
    // 17 and 18 of 3, unless a case changes them.
    std::vector<int> code_lengths = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 2, 3, 3};
    // Code-length symbols written as they are, (symbol, extra bits) pairs, in place of
    // the run-length coding of the first `start_covers` lengths.
    std::vector<std::pair<int, int>> start = {};
    std::size_t start_covers = 0;
    int last_run_longer = 0;  // added to the last run's extra bits
};

// Runs of zeros as 17 and 18, repeats as 16, so that every code-length symbol is read.
std::vector<std::pair<int, int>> RunLengths(const std::vector<int>& lengths) {
    std::vector<std::pair<int, int>> symbols;
    for (std::size_t i = 0; i < lengths.size();) {
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == lengths[i]) ++run;
        if (lengths[i] == 0 && run >= 11) {
            run = std::min<std::size_t>(run, 138);
            symbols.push_back({18, int(run) - 11});
        } else if (lengths[i] == 0 && run >= 3) {
            run = std::min<std::size_t>(run, 10);
            symbols.push_back({17, int(run) - 3});
        } else if (run >= 4) {
            run = std::min<std::size_t>(run, 7);
            symbols.push_back({lengths[i], -1});
            symbols.push_back({16, int(run) - 4});
        } else {
            run = 1;
            symbols.push_back({lengths[i], -1});
        }
        i += run;
    }
    return symbols;
}

// 40000 stored bytes (so that ISA-L takes the block), then the block with `header`:
// 3000 times 'A', 'B', a match 1025 to 1536 bytes back, bytes 10 and 11, a match 193
// to 256 back, 'A', a match 1 back; then the end. Symbols a set leaves without a code
// are left out.
Bytes BlockWithCodes(const CodeHeader& header, Bytes& data) {
    BitWriter w;
    w.Byte(0x78);
    w.Byte(0x01);
    data.assign(40000, 0);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 % 251);
    w.Stored(data);
    w.Bits(1, 1);
    w.Bits(2, 2);
    w.Bits(static_cast<std::uint32_t>(header.literals.size() - 257), 5);
    w.Bits(static_cast<std::uint32_t>(header.distances.size() - 1), 5);
    w.Bits(15, 4);
    const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (const int symbol : order) w.Bits(static_cast<std::uint32_t>(header.code_lengths[symbol]), 3);
    const std::vector<std::string> length_codes = CanonicalCodes(header.code_lengths);
    std::vector<int> all = header.literals;
    all.insert(all.end(), header.distances.begin(), header.distances.end());
    auto symbols = header.start;
    const auto rest = RunLengths({all.begin() + static_cast<std::ptrdiff_t>(header.start_covers), all.end()});
    symbols.insert(symbols.end(), rest.begin(), rest.end());
    symbols.back().second += header.last_run_longer;
    for (const auto& [symbol, extra] : symbols) {
        w.Code(length_codes[symbol].c_str());
        if (symbol == 16) w.Bits(static_cast<std::uint32_t>(extra), 2);
        if (symbol == 17) w.Bits(static_cast<std::uint32_t>(extra), 3);
        if (symbol == 18) w.Bits(static_cast<std::uint32_t>(extra), 7);
    }
    const std::vector<std::string> literal = CanonicalCodes(header.literals);
    const std::vector<std::string> distance = CanonicalCodes(header.distances);
    const auto put = [&](int symbol) {
        if (literal[std::size_t(symbol)].empty()) return;
        w.Code(literal[std::size_t(symbol)].c_str());
        if (symbol < 256) data.push_back(static_cast<std::uint8_t>(symbol));
    };
    // A length of 3 (257), at distance symbol `d` with `extra` bits of `count`.
    const auto match = [&](int d, std::uint32_t extra, int count, std::size_t back) {
        if (literal.size() <= 257 || literal[257].empty() || distance.size() <= std::size_t(d) || distance[d].empty())
            return;
        w.Code(literal[257].c_str());
        w.Code(distance[d].c_str());
        w.Bits(extra, count);
        for (int i = 0; i < 3; ++i) data.push_back(data[data.size() - back]);
    };
    for (int i = 0; i < 3000; ++i) {
        put('A');
        put('B');
        match(20, static_cast<std::uint32_t>(i % 512), 9, 1025 + std::size_t(i % 512));
        put(10);
        put(11);
        match(15, static_cast<std::uint32_t>(i % 64), 6, 193 + std::size_t(i % 64));
        put('A');
        match(0, 0, 0, 1);
    }
    put(256);
    w.Adler(data);
    return w.bytes_;
}

// Two sound headers: short codes, and codes of 1 to 15 bits.
std::vector<CodeHeader> SoundHeaders() {
    std::vector<int> literals(257, 0);
    literals['A'] = literals['B'] = literals[256] = 2;
    literals.push_back(2);  // 257: a length of 3
    std::vector<int> distances(30, 0);
    distances[0] = distances[20] = 1;
    std::vector<int> long_literals(258, 0);
    long_literals['A'] = 1, long_literals['B'] = 2, long_literals[256] = 3, long_literals[257] = 4;
    for (int symbol = 0; symbol <= 10; ++symbol) long_literals[std::size_t(symbol)] = symbol + 5;
    long_literals[11] = 15;
    std::vector<int> long_distances(30, 0);
    long_distances[0] = 1, long_distances[20] = 2;
    for (int symbol = 2; symbol <= 14; ++symbol) long_distances[std::size_t(symbol)] = symbol + 1;
    long_distances[15] = 15;
    return {{"sound", literals, distances}, {"sound, long codes", long_literals, long_distances}};
}

// The header of a block with its own codes, sound or not, and the code sets that zlib
// takes though they are not complete: ISA-L's inflater gives zlib's outcome, its
// bytes and where a fault is met, however the stream is fed.
TEST(Inflater, CodeHeadersAgree) {
    const std::vector<CodeHeader> sound = SoundHeaders();
    const std::vector<int>& literals = sound[0].literals;
    const std::vector<int>& distances = sound[0].distances;
    const auto with = [](std::vector<int> lengths, int symbol, int length) {
        if (lengths.size() <= std::size_t(symbol)) lengths.resize(std::size_t(symbol) + 1, 0);
        lengths[std::size_t(symbol)] = length;
        return lengths;
    };
    std::vector<int> only_end(257, 0);
    only_end[256] = 1;
    std::vector<int> one_bit_codes = with(with(with(literals, 'A', 2), 'B', 3), 257, 3);
    std::vector<int> code_lengths = CodeHeader{}.code_lengths;
    const CodeHeader headers[] = {
        sound[0],
        sound[1],
        {"a literal code left out", with(literals, 257, 3), distances},
        {"a literal code too many", with(literals, 258, 2), distances},
        {"no end of block", with(literals, 256, 0), distances},
        {"only the end of block, of one bit", only_end, {0}},
        {"one distance code of one bit", one_bit_codes, with(std::vector<int>(30, 0), 0, 1)},
        {"no distance code", with(with(literals, 257, 0), 'C', 2), {0}},
        {"a distance code left out", literals, with(distances, 20, 2)},
        {"287 literal codes", with(literals, 286, 0), distances},
        {"31 distance codes", literals, with(distances, 30, 0)},
        {"the code-length code incomplete", literals, distances, with(code_lengths, 18, 4)},
        {"the code-length code too full", literals, distances, with(code_lengths, 18, 1)},
        // 65 zeros before 'A', the first three as a repeat of nothing.
        {"a repeat with nothing before it", literals, distances, code_lengths, {{16, 0}, {18, 51}}, 65},
        {"zeros past the end", literals, distances, code_lengths, {}, 0, 1},
    };
    for (const CodeHeader& header : headers) {
        Bytes data;
        const Bytes stream = BlockWithCodes(header, data);
        if (std::string(header.what).starts_with("sound")) {
            const Outcome zlib = Inflated(InflateBackend::kZlib, stream, 65536);
            ASSERT_EQ(zlib.output, data);
            ASSERT_NE(zlib.calls.find("stream end"), std::string::npos);
            // A cut every few bytes, past the 4 KiB of the block that ISA-L needs for
            // its fastest tables, which hold symbols back.
            std::vector<std::size_t> cuts;
            for (std::size_t piece = 44300; piece < 44300 + 600; piece += 3) cuts.push_back(piece);
            ExpectSame(stream, cuts, {kNoLimit}, header.what);
        }
        // Cut inside the header, zlib reads it; cut after it, the codes are read here and
        // decode what ISA-L holds back at each cut.
        ExpectSame(stream, {1, 3, 40006, 40100, 40333, 40800, 65536}, {kNoLimit, 40001, 41500}, header.what);
    }
}

#if VANTILE_HAVE_ISAL
// The codes read here decode what zlib decodes of the block cut at any byte: the same
// bytes, matches into the history among them, and the block's end where zlib meets it.
TEST(Inflater, OwnCodesDecodeAsZlibAtEveryCut) {
    using vantile::isal_inflater::BlockCodes;
    vantile::isal_inflater::KeptInput kept;
    kept.Make();
    for (const CodeHeader& header : SoundHeaders()) {
        Bytes data;
        const Bytes stream = BlockWithCodes(header, data);
        constexpr std::size_t kBlock = 2 + 5 + 40000;  // the block's first byte, its first bit bit 0
        const std::span<const std::uint8_t> history(data.data() + 40000 - 32768, 32768);
        // Every cut in the header, every 11th byte after, and the last ones.
        const std::size_t whole = stream.size() - 4 - kBlock;
        std::vector<std::size_t> cuts;
        for (std::size_t cut = 0; cut + 3 < whole; cut += cut < 100 ? 1 : 11) cuts.push_back(cut);
        for (std::size_t cut = whole - 3; cut <= whole; ++cut) cuts.push_back(cut);
        int ended = 0;
        for (const std::size_t cut : cuts) {
            kept.size = 0;
            kept.Append({stream.data() + kBlock, cut});
            BlockCodes codes;
            if (!codes.Read(kept)) {
                ASSERT_LT(cut, 100u) << header.what;
                continue;
            }
            std::vector<std::uint8_t> own(200000), zlib(200000);
            const BlockCodes::Tail tail = codes.Decode(kept, codes.EndBit(), history, own);
            z_stream z{};
            ASSERT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
            ASSERT_EQ(inflateSetDictionary(&z, history.data(), static_cast<uInt>(history.size())), Z_OK);
            z.next_in = const_cast<Bytef*>(stream.data() + kBlock);
            z.avail_in = static_cast<uInt>(cut);
            z.next_out = zlib.data();
            z.avail_out = static_cast<uInt>(zlib.size());
            const int result = inflate(&z, Z_BLOCK);
            const std::size_t produced = zlib.size() - z.avail_out;
            const bool block_ended = (z.data_type & 128) != 0;
            const std::uint64_t end_bit = std::uint64_t(cut - z.avail_in) * 8 - std::uint64_t(z.data_type & 63);
            inflateEnd(&z);
            ASSERT_TRUE(result == Z_OK || result == Z_BUF_ERROR) << header.what << ", cut at " << cut;
            ASSERT_FALSE(tail.fault) << header.what << ", cut at " << cut;
            ASSERT_EQ(tail.produced, produced) << header.what << ", cut at " << cut;
            ASSERT_TRUE(std::equal(zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(produced), own.begin()))
                << header.what << ", cut at " << cut;
            ASSERT_EQ(tail.ended, block_ended) << header.what << ", cut at " << cut;
            if (block_ended) {
                ASSERT_EQ(tail.end_bit, end_bit) << header.what;
                ++ended;
            }
        }
        EXPECT_GT(ended, 0) << header.what;
    }
}

// The farthest back a block's matches can reach, by its last distance symbol with a
// code: ISA-L is given no more history than that.
TEST(Inflater, OwnCodesReachAsFarAsTheirLastDistanceSymbol) {
    using vantile::isal_inflater::BlockCodes;
    vantile::isal_inflater::KeptInput kept;
    kept.Make();
    const struct {
        int last_symbol;
        std::size_t reach;
    } cases[] = {{1, 2}, {4, 6}, {5, 8}, {20, 1536}, {28, 24576}, {29, 32768}};
    for (const auto& c : cases) {
        CodeHeader header = SoundHeaders()[0];
        header.distances.assign(30, 0);
        header.distances[0] = header.distances[std::size_t(c.last_symbol)] = 1;
        Bytes data;
        const Bytes stream = BlockWithCodes(header, data);
        constexpr std::size_t kBlock = 2 + 5 + 40000;
        kept.size = 0;
        kept.Append({stream.data() + kBlock, stream.size() - kBlock});
        BlockCodes codes;
        ASSERT_TRUE(codes.Read(kept)) << c.last_symbol;
        EXPECT_EQ(codes.MaxDistance(), c.reach) << "last distance symbol " << c.last_symbol;
        ExpectSame(stream, {3, 40100, 65536}, {kNoLimit}, "last distance symbol " + std::to_string(c.last_symbol));
    }
}
#endif

// A stored block that begins inside a byte, after a fixed block: its data lies on the
// stream's byte boundary, whatever the block's first bit.
TEST(Inflater, AStoredBlockInsideAByteAgrees) {
    for (const int literals : {0, 1, 2, 3, 5}) {
        BitWriter w;
        w.Byte(0x78);
        w.Byte(0x01);
        Bytes data(40000, 'B');
        w.Stored(data);
        // A fixed block of 8-bit literals leaves its end at a bit that `literals` moves.
        w.Bits(0, 1);
        w.Bits(1, 2);
        for (int i = 0; i < literals; ++i) {
            w.Code("01110001");  // 'A'
            data.push_back('A');
        }
        w.Code("0000000");
        // Read from the block's first bit, its lengths would agree with each other
        // (the first data byte's low bits are the length's): a stream of their own.
        const Bytes tail = {'r', 'e', 's', 't', 'e', 'd'};
        w.Stored(tail);
        data.insert(data.end(), tail.begin(), tail.end());
        w.Bits(1, 1);
        w.Bits(1, 2);
        w.Code("01110001");
        data.push_back('A');
        w.Code("0000000");
        w.Adler(data);

        const Outcome zlib = Inflated(InflateBackend::kZlib, w.bytes_, 65536);
        ASSERT_EQ(zlib.output, data) << literals;
        ExpectSame(w.bytes_, {1, 3, 40007, 65536}, {kNoLimit, 40003}, "a stored block after " + std::to_string(literals));
    }
}

// An inflater made as new gives what a new one gives, whatever the stream before it
// left behind: an end, a fault, a stream cut short, a filled room.
TEST(Inflater, AResetInflaterIsAsNew) {
    const Bytes long_stream = Deflate(Data(), 6);
    Bytes damaged = long_stream;
    damaged[damaged.size() / 2] ^= 0x5A;
    const Bytes cut(long_stream.begin(), long_stream.begin() + static_cast<std::ptrdiff_t>(long_stream.size() / 3));
    const Bytes short_stream = Deflate(Bytes(Data().begin(), Data().begin() + 3000), 9);
    struct Before {
        const Bytes* stream;
        std::uint64_t room;
    };
    const Before befores[] = {{&long_stream, kNoLimit}, {&damaged, kNoLimit}, {&cut, kNoLimit},
                              {&long_stream, 100000}, {&short_stream, kNoLimit}};
    const Bytes* const nexts[] = {&long_stream, &short_stream, &damaged};
    for (const InflateBackend backend : {InflateBackend::kZlib, InflateBackend::kIsal}) {
        if (!vantile::HasInflateBackend(backend)) continue;
        for (const Before& before : befores)
            for (const Bytes* next : nexts) {
                const auto inflater = vantile::MakeInflater(backend);
                InflatedBy(*inflater, *before.stream, 8192, before.room);
                inflater->Reset();
                ASSERT_TRUE(Same(InflatedBy(*inflater, *next, 8192), Inflated(InflateBackend::kZlib, *next, 8192)))
                    << (backend == InflateBackend::kZlib ? "zlib" : "ISA-L") << ", after " << before.stream->size()
                    << " bytes, room " << before.room << ", then " << next->size() << " bytes";
            }
    }
}

// The decoder with each inflater on files past ISA-L's first 32 KiB: cut anywhere,
// damaged anywhere with the CRCs made right, their IDATs of all sizes. The message or
// every pixel must be the same.
std::string DecodedWith(InflateBackend backend, const Bytes& file) {
    vantile::MemorySource source(file);
    try {
        const vantile::Picture picture = vantile::DecodePng(source, backend);
        return std::string(reinterpret_cast<const char*>(picture.ScanLine(0)),
                           std::size_t(picture.Width()) * picture.Height() * 3);
    } catch (const vantile::Exception& failure) {
        return failure.Message();
    }
}

TEST(Inflater, TheDecoderGivesTheSameWithEither) {
    if (!HasIsal()) GTEST_SKIP() << "ISA-L is not built in";
    const pngtest::Image image = pngtest::RgbImage(
        300, 160, [](std::uint32_t x, std::uint32_t y) { return (x / 3 + y) * 0x010203u ^ (x * y % 7) * 0x030000u; });
    for (const bool interlaced : {false, true}) {
        const Bytes file = pngtest::MakePng(image, {.interlaced = interlaced, .idat_sizes = {20000, 0, 5000, 17, 9000}});
        ASSERT_EQ(DecodedWith(InflateBackend::kIsal, file), DecodedWith(InflateBackend::kZlib, file));
        for (std::size_t size = 0; size < file.size(); size += 61) {
            const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_EQ(DecodedWith(InflateBackend::kIsal, prefix), DecodedWith(InflateBackend::kZlib, prefix)) << size;
        }
        std::mt19937 random(11);
        for (int trial = 0; trial < 1500; ++trial) {
            Bytes broken = file;
            broken[33 + random() % (broken.size() - 33)] ^= static_cast<std::uint8_t>(1 + random() % 255);
            broken = pngtest::WithRightCrcs(broken);
            ASSERT_EQ(DecodedWith(InflateBackend::kIsal, broken), DecodedWith(InflateBackend::kZlib, broken)) << trial;
        }
    }
}

// Files loaded one after another with the inflaters kept between them: each as if alone,
// whatever the one before left behind (a fault, a cut, a stream that ended early).
TEST(Inflater, KeptInflatersDecodeEachFileAsIfAlone) {
    const pngtest::Image large = pngtest::RgbImage(
        300, 160, [](std::uint32_t x, std::uint32_t y) { return (x / 3 + y) * 0x010203u ^ (x * y % 7) * 0x030000u; });
    const pngtest::Image small = pngtest::RgbImage(16, 20, [](std::uint32_t x, std::uint32_t y) { return x * 0x100 + y; });
    const Bytes whole = pngtest::MakePng(large, {.idat_sizes = {20000, 5000}});
    const Bytes interlaced = pngtest::MakePng(large, {.interlaced = true});
    Bytes damaged = whole;
    damaged[damaged.size() / 2] ^= 0x21;
    damaged = pngtest::WithRightCrcs(damaged);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
    const Bytes files[] = {whole, damaged, whole, cut, pngtest::MakePng(small), interlaced, damaged, whole};
    for (const InflateBackend backend : {InflateBackend::kZlib, InflateBackend::kIsal}) {
        if (!vantile::HasInflateBackend(backend)) continue;
        std::vector<std::string> alone;
        for (const Bytes& file : files) alone.push_back(DecodedWith(backend, file));
        const vantile::KeepDecoderBuffers keep;
        for (int round = 0; round < 2; ++round)
            for (std::size_t i = 0; i < std::size(files); ++i)
                ASSERT_EQ(DecodedWith(backend, files[i]), alone[i]) << "file " << i << ", round " << round;
    }
}

#if defined(__x86_64__)
// Whether the processor can tell that the upper halves of its wide vector registers
// are in use (XGETBV with ECX = 1).
bool CanSeeUpperHalves() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return false;
    return __get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 2)) != 0;
}

bool UpperHalvesInUse() {
    unsigned eax, edx;
    asm volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(1));
    return (eax & (1u << 2)) != 0;  // the AVX state
}

// Notes whether the halves are in use each time output reaches it, straight from the inflater.
class UpperHalvesWatch final : public vantile::InflateSink {
public:
    void Take(std::span<const std::uint8_t>) override { in_use_ |= UpperHalvesInUse(); }
    bool in_use_ = false;
};

// Left in use, they make every SSE instruction after ISA-L wait on them.
TEST(Inflater, IsalLeavesTheWideRegistersClear) {
    if (!HasIsal()) GTEST_SKIP() << "ISA-L is not built in";
    if (!CanSeeUpperHalves()) GTEST_SKIP() << "the processor cannot tell";
    const Bytes stream = Deflate(Data(), 6);
    const auto inflater = vantile::MakeInflater(InflateBackend::kIsal);
    UpperHalvesWatch watch;
    const vantile::InflateStep step = inflater->Inflate({stream.data(), stream.size()}, kNoLimit, watch);
    EXPECT_EQ(step.status, InflateStatus::kStreamEnd);
    EXPECT_FALSE(watch.in_use_);
    EXPECT_FALSE(UpperHalvesInUse());
    vantile::Crc32(0, {Data().data(), Data().size()});
    EXPECT_FALSE(UpperHalvesInUse());
}
#endif

}  // namespace
