// The chunk rules through the in-memory load: broken files by table, each with its
// whole message, the order of faults among them, odd files that still load, and the
// open failure and the file source. Pixels and gamma are in tst_png_pixels.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"
#include "tests/support/png_failure_texts.h"
#include "tests/support/png_writer.h"

using namespace vantile;
using namespace pngtest;

namespace {

constexpr PixelTriple kWhite{255, 255, 255};

Picture Load(const Bytes& file) { return LoadSourcePictureFromMemory(file); }

// What LoadRows handed on: the size it began with, and its rows as a picture.
struct RowsTaken final : LineRows {
    std::uint32_t width = 0, height = 0;
    int begun = 0;
    int blocks = 0;
    std::vector<PixelTriple> pixels;
    void Begin(std::uint32_t png_width, std::uint32_t png_height) override {
        ++begun;
        width = png_width;
        height = png_height;
    }
    void Rows(const PixelTriple* rows, int count) override {
        EXPECT_EQ(begun, 1) << "rows before Begin";
        EXPECT_GT(count, 0);
        ++blocks;
        pixels.insert(pixels.end(), rows, rows + static_cast<std::size_t>(count) * kLineColumns);
    }
    Picture Taken() const {
        Picture picture(kLineColumns, static_cast<int>(pixels.size() / kLineColumns));
        for (int r = 0; r < picture.Height(); ++r)
            std::copy_n(pixels.data() + static_cast<std::size_t>(r) * kLineColumns, kLineColumns, picture.ScanLine(r));
        return picture;
    }
};

// The failure's message of the load through LoadRows, or "loaded".
std::string RowsOutcome(const Bytes& file) {
    RowsTaken rows;
    try {
        MemorySource source(file);
        LoadRows(source, rows);
        return "loaded";
    } catch (const Exception& e) {
        return e.Message();
    }
}

// 16 x 4, every pixel its own colour.
Image Good() {
    return RgbImage(16, 4, [](std::uint32_t x, std::uint32_t y) { return 0x102030u + x * 0x010203u + y * 0x300000u; });
}

Bytes GoodFile(const PngOptions& options = {}) { return MakePng(Good(), options); }

Bytes Ihdr16x4() { return Chunk("IHDR", IhdrData(16, 4, 8, 2)); }

Bytes GoodStream() { return Zlib(Scanlines(Good(), false)); }

Bytes Idat(const Bytes& data) { return Chunk("IDAT", data); }

Bytes Iend() { return Chunk("IEND", {}); }

// A file from a signature and chunks.
Bytes File(std::initializer_list<Bytes> chunks) {
    Bytes file = Signature();
    for (const Bytes& c : chunks) file.insert(file.end(), c.begin(), c.end());
    return file;
}

// A zlib stream whose header asks for a preset dictionary (FDICT set, FCHECK valid).
Bytes DictionaryStream() {
    Bytes stream = GoodStream();
    stream[1] = 0xBB;  // 0x78BB % 31 == 0, bit 5 set
    stream.insert(stream.begin() + 2, {0, 0, 0, 1});
    return stream;
}

// A stream of 16 x 3 rows: one row short of the 16 x 4 header.
Bytes ThreeRowStream() { return Zlib(Scanlines(RgbImage(16, 3, [](auto x, auto) { return x; }), false)); }

// The good stream with its first block damaged: inflate fails at its third byte.
Bytes DamagedStream() {
    Bytes s = GoodStream();
    s[2] = 0xFF;
    s[3] = 0xFF;
    return s;
}

// A chunk header claiming `length` bytes, followed by only `data`.
Bytes CutIdat(std::uint32_t length, const Bytes& data) { return Join({Be32(length), {'I', 'D', 'A', 'T'}, data}); }

struct BrokenFile {
    const char* name;
    std::function<Bytes()> make;
    std::string message;
};

class BrokenFiles : public testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFiles, FailWithExactMessage) {
    EXPECT_EQ(Outcome(GetParam().make()), GetParam().message);
    EXPECT_EQ(RowsOutcome(GetParam().make()), GetParam().message) << "by rows";
}

// One row per failure message first, then the rows that fix the order of faults.
INSTANTIATE_TEST_SUITE_P(
    Decoder, BrokenFiles,
    testing::Values(
        BrokenFile{"BitmapFile", [] { return Bytes{'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0}; }, kInvalidHeader},
        BrokenFile{"SevenBytesOfSignature", [] { Bytes s = Signature(); s.pop_back(); return s; }, kInvalidHeader},
        BrokenFile{"SignatureLineFeedLost", [] { return Patched(GoodFile(), 5, {0x20}); }, kInvalidHeader},
        BrokenFile{"IendMissing", [] { return GoodFile({.iend = false}); }, kUnexpectedEnd},
        BrokenFile{"GammaBeforeIhdr", [] { return File({Chunk("gAMA", Be32(45455)), Ihdr16x4(), Idat(GoodStream()), Iend()}); }, kIhdrNotFirst},
        BrokenFile{"TextCrcOffByOne", [] { return GoodFile({.before_idat = {Chunk("tEXt", {'a', 0, 'b'}, 1)}}); }, kCrc},
        BrokenFile{"IhdrOf12Bytes", [] { auto d = IhdrData(16, 4, 8, 2); d.pop_back(); return File({Chunk("IHDR", d), Idat(GoodStream()), Iend()}); }, kIhdr},
        BrokenFile{"Width65536", [] { return File({Chunk("IHDR", IhdrData(65536, 4, 8, 2)), Idat(GoodStream()), Iend()}); }, kSize},
        BrokenFile{"Height65536", [] { return File({Chunk("IHDR", IhdrData(16, 65536, 8, 2)), Idat(GoodStream()), Iend()}); }, kSize},
        BrokenFile{"CompressionMethod1", [] { return File({Chunk("IHDR", IhdrData(16, 4, 8, 2, 0, 1)), Idat(GoodStream()), Iend()}); }, kCompression},
        BrokenFile{"InterlaceMethod2", [] { return File({Chunk("IHDR", IhdrData(16, 4, 8, 2, 2)), Idat(GoodStream()), Iend()}); }, kInterlace},
        BrokenFile{"UnknownCriticalChunk", [] { return GoodFile({.before_idat = {Chunk("VNTL", {1, 2})}}); }, kCritical},
        BrokenFile{"PaletteOf4Bytes", [] { return GoodFile({.before_idat = {Chunk("PLTE", {1, 2, 3, 4})}}); }, kInvalidPalette},
        BrokenFile{"PaletteOf257Entries", [] { return GoodFile({.before_idat = {Chunk("PLTE", Bytes(771, 7))}}); }, kInvalidPalette},
        BrokenFile{"TransparencyOf257Bytes", [] { return GoodFile({.before_idat = {Chunk("tRNS", Bytes(257, 0))}}); }, kInvalidPalette},
        BrokenFile{"IndexedWithoutPalette", [] { return MakePng(SampleImage(4, 2, 8, 3, [](auto, auto, int) { return 0u; })); }, kInvalidPalette},
        BrokenFile{"IdatRunEndsEarly", [] { const Bytes s = GoodStream(); return File({Ihdr16x4(), Idat(Bytes(s.begin(), s.begin() + 20)), Iend()}); }, kMissingParts},
        BrokenFile{"StreamEndsBeforeLastRow", [] { return File({Ihdr16x4(), Idat(ThreeRowStream()), Iend()}); }, kMissingParts},
        BrokenFile{"DeflateDataDamaged", [] { return File({Ihdr16x4(), Idat(DamagedStream()), Iend()}); }, kDecompress + "data error (-3)"},
        BrokenFile{"PresetDictionary", [] { return File({Ihdr16x4(), Idat(DictionaryStream()), Iend()}); }, kDecompress + "need dictionary (2)"},
        BrokenFile{"NoImageData", [] { return File({Ihdr16x4(), Iend()}); }, kNoData},
        BrokenFile{"ColourType5", [] { return File({Chunk("IHDR", IhdrData(16, 4, 8, 5)), Idat(GoodStream()), Iend()}); }, kIhdr},
        BrokenFile{"TruecolourDepth4", [] { return File({Chunk("IHDR", IhdrData(16, 4, 4, 2)), Idat(GoodStream()), Iend()}); }, kIhdr},
        BrokenFile{"IndexedDepth16", [] { return File({Chunk("IHDR", IhdrData(16, 4, 16, 3)), Idat(GoodStream()), Iend()}); }, kIhdr},
        BrokenFile{"WidthZero", [] { return File({Chunk("IHDR", IhdrData(0, 4, 8, 2)), Idat(GoodStream()), Iend()}); }, kIhdr},
        // Ordering: the CRC is tested before the content.
        BrokenFile{"ShortIhdrWithBadCrc", [] { auto d = IhdrData(16, 4, 8, 2); d.resize(10); return File({Chunk("IHDR", d, 1), Idat(GoodStream()), Iend()}); }, kCrc},
        // Size is tested before compression and interlace.
        BrokenFile{"SizeBeforeCompression", [] { return File({Chunk("IHDR", IhdrData(70000, 4, 8, 2, 2, 1)), Iend()}); }, kSize},
        BrokenFile{"CompressionBeforeInterlace", [] { return File({Chunk("IHDR", IhdrData(16, 4, 8, 2, 2, 1)), Iend()}); }, kCompression},
        BrokenFile{"InterlaceBeforeColourType", [] { return File({Chunk("IHDR", IhdrData(16, 4, 8, 7, 2)), Iend()}); }, kInterlace},
        // A file that ends inside a chunk's length or type: the chunk is cut short.
        BrokenFile{"EndsInsideLength", [] { Bytes f = GoodFile({.iend = false}); f.insert(f.end(), {0, 0, 0}); return f; }, kCrc},
        BrokenFile{"EndsInsideType", [] { Bytes f = GoodFile({.iend = false}); f.insert(f.end(), {0, 0, 0, 0, 'I', 'E'}); return f; }, kCrc},
        // A 2 GB stated length on a short file: the chunk is cut short, nothing is allocated.
        BrokenFile{"TextLength2GB", [] { return File({Ihdr16x4(), Join({Be32(0x7FFFFFF0), {'t', 'E', 'X', 't', 1, 2, 3}})}); }, kCrc},
        BrokenFile{"IdatLength4GB", [] { return File({Ihdr16x4(), Join({Be32(0xFFFFFFFF), {'I', 'D', 'A', 'T'}, GoodStream()})}); }, kCrc},
        BrokenFile{"SecondIdatRunsPastEnd", [] { const Bytes s = GoodStream(); return File({Ihdr16x4(), Idat(Bytes(s.begin(), s.begin() + 20)), Join({Be32(1000), {'I', 'D', 'A', 'T'}, Bytes(s.begin() + 20, s.end())})}); }, kCrc},
        // End of file where the next IDAT should begin.
        BrokenFile{"EndInsideIdatRun", [] { const Bytes s = GoodStream(); return File({Ihdr16x4(), Idat(Bytes(s.begin(), s.begin() + 20))}); }, kUnexpectedEnd},
        // Skipped chunks are passed by length: one that runs past the end leaves no next chunk.
        BrokenFile{"ChrmRunsPastEnd", [] { return File({Ihdr16x4(), Join({Be32(5000), {'c', 'H', 'R', 'M'}, Bytes(40, 0)})}); }, kUnexpectedEnd},
        BrokenFile{"IdatAfterCompletionRunsPastEnd", [] { return GoodFile({.after_idat = {Join({Be32(5000), {'I', 'D', 'A', 'T'}, Bytes(40, 0)})}, .iend = false}); }, kUnexpectedEnd},
        // The zlib checksum is checked in the chunk that completes the rows.
        // What inflate reads after the last row without writing counts: the checksum
        // right after the data, a reserved block type right after a block's end.
        BrokenFile{"AdlerDamagedInCompletingIdat", [] { Bytes s = GoodStream(); s.back() ^= 1; return File({Ihdr16x4(), Idat(s), Iend()}); }, kDecompress + "data error (-3)"},
        BrokenFile{"ReservedBlockRightAfterLastRow", [] { return File({Ihdr16x4(), Idat(Join({{0x78, 0x01}, StoredBlock(Scanlines(Good(), false), false), {0x07}})), Iend()}); }, kDecompress + "data error (-3)"},
        // IDAT data is inflated as it is read: a fault inflate meets in it comes
        // before the chunk's CRC test, and before a cut or a length past the end.
        BrokenFile{"DeflateDamagedInIdatWithBadCrc", [] { return File({Ihdr16x4(), Chunk("IDAT", DamagedStream(), 1), Iend()}); }, kDecompress + "data error (-3)"},
        BrokenFile{"NotZlibInIdatWithBadCrc", [] { return File({Ihdr16x4(), Chunk("IDAT", {1, 2, 3, 4}, 1), Iend()}); }, kDecompress + "data error (-3)"},
        BrokenFile{"DamagedIdatCutByEndOfFile", [] { const Bytes s = DamagedStream(); return File({Ihdr16x4(), CutIdat(std::uint32_t(s.size() + 10), s)}); }, kDecompress + "data error (-3)"},
        BrokenFile{"DamagedIdatLength2GB", [] { return File({Ihdr16x4(), CutIdat(0x7FFFFFF0, DamagedStream())}); }, kDecompress + "data error (-3)"},
        BrokenFile{"SoundIdatCutByEndOfFile", [] { const Bytes s = GoodStream(); return File({Ihdr16x4(), CutIdat(1000, Bytes(s.begin(), s.begin() + 20))}); }, kCrc},
        BrokenFile{"StreamEndsInsideIdatWithBadCrc", [] { return File({Ihdr16x4(), Chunk("IDAT", Join({ThreeRowStream(), {1, 2}}), 1), Iend()}); }, kMissingParts},
        BrokenFile{"StreamEndsInsideIdatCutByEndOfFile", [] { return File({Ihdr16x4(), CutIdat(1000, Join({ThreeRowStream(), {1, 2}}))}); }, kMissingParts},
        // A stream that ends with the chunk's data, rows missing: the chunk's CRC, then
        // the next chunk's length and type, as when the data runs out mid-stream.
        BrokenFile{"StreamEndsWithIdatWithBadCrc", [] { return File({Ihdr16x4(), Chunk("IDAT", ThreeRowStream(), 1), Iend()}); }, kCrc},
        BrokenFile{"StreamEndsWithIdatThenEndOfFile", [] { return File({Ihdr16x4(), Idat(ThreeRowStream())}); }, kUnexpectedEnd},
        BrokenFile{"StreamEndsWithIdatThenEndInsideLength", [] { return Join({File({Ihdr16x4(), Idat(ThreeRowStream())}), {0, 0}}); }, kCrc},
        BrokenFile{"StreamEndsWithIdatThenEmptyIdatWithBadCrc", [] { return File({Ihdr16x4(), Idat(ThreeRowStream()), Chunk("IDAT", {}, 1), Iend()}); }, kCrc},
        BrokenFile{"StreamEndsWithIdatThenEmptyIdat", [] { return File({Ihdr16x4(), Idat(ThreeRowStream()), Idat({}), Iend()}); }, kMissingParts},
        BrokenFile{"StreamEndsWithIdatThenText", [] { return File({Ihdr16x4(), Idat(ThreeRowStream()), Chunk("tEXt", {'a', 0}), Iend()}); }, kMissingParts},
        // A byte after the stream's end is met before its chunk's CRC; an end of file first cuts the chunk.
        BrokenFile{"StreamEndsWithIdatThenIdatWithBadCrc", [] { return File({Ihdr16x4(), Idat(ThreeRowStream()), Chunk("IDAT", {1}, 1), Iend()}); }, kMissingParts},
        BrokenFile{"StreamEndsWithIdatThenIdatCutShort", [] { return File({Ihdr16x4(), Idat(ThreeRowStream()), CutIdat(10, {})}); }, kCrc},
        // The type is met before the CRC: a bad type wins over a bad CRC.
        BrokenFile{"CriticalChunkWithBadCrc", [] { return GoodFile({.before_idat = {Chunk("VNTL", {1}, 1)}}); }, kCritical},
        BrokenFile{"SecondIhdrWithBadCrc", [] { return GoodFile({.before_idat = {Chunk("IHDR", IhdrData(16, 4, 8, 2), 1)}}); }, kCrc},
        BrokenFile{"IendWithBadCrc", [] { return Join({GoodFile({.iend = false}), Chunk("IEND", {}, 1)}); }, kCrc},
        BrokenFile{"IdatCrcDamaged", [] { Bytes f = GoodFile(); f[f.size() - 13] ^= 0x80; return f; }, kCrc},
        // First fault in file order: the palette comes before the damaged data.
        BrokenFile{"PaletteBeforeDamagedData", [] { Bytes s = GoodStream(); s[2] = 0xFF; return File({Ihdr16x4(), Chunk("PLTE", {1}), Idat(s), Iend()}); }, kInvalidPalette},
        // Missing rows: a non-IDAT chunk after a short run, even IEND.
        BrokenFile{"TextInsideIdatRun", [] { const Bytes s = GoodStream(); return File({Ihdr16x4(), Idat(Bytes(s.begin(), s.begin() + 20)), Chunk("tEXt", {'a', 0}), Idat(Bytes(s.begin() + 20, s.end())), Iend()}); }, kMissingParts}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// Files that must load although something in them is odd.
struct OddFile {
    const char* name;
    std::function<Bytes()> make;
};

class OddFiles : public testing::TestWithParam<OddFile> {};

TEST_P(OddFiles, LoadAsTheGoodFile) { EXPECT_EQ(Load(GetParam().make()), Load(GoodFile())); }

INSTANTIATE_TEST_SUITE_P(
    Decoder, OddFiles,
    testing::Values(
        OddFile{"ChrmWithBadCrcSkipped", [] { return GoodFile({.before_idat = {Chunk("cHRM", Bytes(32, 1), 5)}}); }},
        OddFile{"UnknownAncillaryChunks", [] { return GoodFile({.before_idat = {Chunk("pHYs", Bytes(9, 1)), Chunk("sRGB", {0})}}); }},
        OddFile{"TextChunks", [] { return GoodFile({.before_idat = {Chunk("tEXt", {'k', 0, 'v'}), Chunk("zTXt", {'k', 0, 0, 1, 2, 3}), Chunk("tIME", Bytes(7, 1))}}); }},
        OddFile{"IhdrLongerThan13", [] { auto d = IhdrData(16, 4, 8, 2); d.push_back(9); return File({Chunk("IHDR", d), Idat(GoodStream()), Iend()}); }},
        OddFile{"SecondIhdrIgnored", [] { return GoodFile({.before_idat = {Chunk("IHDR", IhdrData(3, 3, 1, 0))}}); }},
        OddFile{"PaletteInTruecolour", [] { return GoodFile({.before_idat = {Chunk("PLTE", {1, 2, 3, 4, 5, 6})}}); }},
        OddFile{"GarbageIdatAfterCompletion", [] { return GoodFile({.after_idat = {Chunk("IDAT", {1, 2, 3}, 9)}}); }},
        // Nothing after the last row is inflated, so what lies past it cannot fail.
        OddFile{"ReservedBlockAfterSpareBytes", [] { return File({Ihdr16x4(), Idat(Join({{0x78, 0x01}, StoredBlock(Join({Scanlines(Good(), false), {1, 2, 3}}), false), {0x07}})), Iend()}); }},
        OddFile{"FillerThenDamagedEndAfterLastRow", [] { Bytes s = RepeatingZlib(Scanlines(Good(), false), Bytes(1 << 16, 0), 64); s.back() ^= 1; return File({Ihdr16x4(), Idat(s), Iend()}); }},
        OddFile{"AdlerDamagedInSkippedIdat", [] { Bytes s = GoodStream(); s.back() ^= 1; return File({Ihdr16x4(), Idat(Bytes(s.begin(), s.end() - 4)), Idat(Bytes(s.end() - 4, s.end())), Iend()}); }},
        OddFile{"BytesAfterIend", [] { return Join({GoodFile(), Bytes{1, 2, 3}}); }},
        OddFile{"GammaAfterIdat", [] { return GoodFile({.after_idat = {Chunk("gAMA", Be32(100000))}}); }},
        OddFile{"IdatRunWithEmptyChunks", [] { return GoodFile({.idat_sizes = {0, 1, 0, 0, 7, 0}}); }}),
    [](const testing::TestParamInfo<OddFile>& info) { return std::string(info.param.name); });

// The rows handed on as they are decoded are the loaded picture's, fitted to 16
// columns; a picture that is not interlaced goes in blocks before its end.
TEST(Decoder, RowsHandedOnAreThePictureRows) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        bool interlaced;
        int colour_type, depth;
    };
    const Case cases[] = {
        {"tall", 16, 1000, false, 2, 8},    {"one row", 16, 1, false, 2, 8},
        {"block of rows", 16, 512, false, 2, 8}, {"narrow", 5, 700, false, 2, 8},
        {"wide", 40, 300, false, 6, 16},    {"indexed bits", 13, 600, false, 3, 2},
        {"interlaced", 16, 900, true, 2, 8}, {"interlaced narrow", 3, 11, true, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = SampleImage(c.width, c.height, c.depth, c.colour_type,
                                        [](std::uint32_t x, std::uint32_t y, int channel) { return x * 7 + y * 13 + channel * 101; });
        const Bytes palette = [] {
            Bytes p;
            for (int i = 0; i < 4 * 3; ++i) p.push_back(static_cast<std::uint8_t>(i * 20));
            return p;
        }();
        PngOptions options{.interlaced = c.interlaced, .idat_sizes = {100, 7, 3000}};
        if (c.colour_type == 3) options.before_idat = {Chunk("PLTE", palette)};
        const Bytes file = MakePng(image, options);
        RowsTaken rows;
        MemorySource source(file);
        LoadRows(source, rows);
        EXPECT_EQ(rows.begun, 1);
        EXPECT_EQ(rows.width, c.width);
        EXPECT_EQ(rows.height, c.height);
        EXPECT_EQ(rows.Taken(), Load(file));
        if (!c.interlaced && c.height > 512) EXPECT_GT(rows.blocks, 2);
    }
}

TEST(Decoder, OpenFailureCarriesNameAsGiven) {
    for (const std::string name : {"no such file.png", "/nonexistent/dir/../x.PNG", "/tmp"}) {
        try {
            LoadSourcePicture(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file " + name);
        }
    }
}

TEST(Decoder, FileAndMemoryGiveTheSamePicture) {
    // No extension: the file is decoded as PNG whatever its name.
    const std::string name = testing::TempDir() + "vantile_png_no_extension";
    const Bytes file = GoodFile({.idat_sizes = {10, 0, 10}});
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    EXPECT_EQ(LoadSourcePicture(name), Load(file));
    std::remove(name.c_str());
}

}  // namespace
