// The whole load (PNG bytes -> 16-column picture) against its floor, zlib inflate of
// the same IDAT stream plus the chunk CRCs (and ISA-L's, where it is built in), and
// against libpng's and libspng's row-by-row decoding that keeps 16 columns. The
// pictures are made by the tests' PNG writer, each row with the filter that common
// encoders pick.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#if VANTILE_HAVE_ISAL
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#endif

#include "pipeline/load_picture.h"
#include "pipeline/png_bytes.h"
#include "tests/support/heap_counter.h"
#include "tests/support/png_writer.h"
#include "bench_hash.h"

namespace {

// The most heap `decode` holds at once, every library's, in MiB.
double PeakMiB(const std::function<void()>& decode) { return double(pngtest::PeakHeapDuring(decode)) / (1 << 20); }

using pngtest::Bytes;

struct Recipe {
    std::uint32_t width, height;
    int depth, colour_type;
    bool interlaced;
    // Sample `c` of pixel (x, y), full depth.
    std::uint32_t (*sample)(std::uint32_t x, std::uint32_t y, int c);
};

// A PNG made by the recipe, its data split into IDAT chunks of 64 KiB as encoders do
// (libpng writes 8 KiB ones).
Bytes Encode(const Recipe& recipe, std::size_t idat_size = 64 * 1024) {
    const pngtest::Image image = pngtest::SampleImage(recipe.width, recipe.height, recipe.depth, recipe.colour_type,
                                                      recipe.sample);
    const Bytes stream = pngtest::Zlib(pngtest::Scanlines(image, recipe.interlaced, pngtest::kBestFilter), 6);
    return pngtest::PngOfStream(
        pngtest::IhdrData(recipe.width, recipe.height, recipe.depth, recipe.colour_type, recipe.interlaced ? 1 : 0),
        stream, idat_size);
}

using bench::Hash;

// Smooth light with a little grain, like a photograph.
std::uint32_t Photo(std::uint32_t x, std::uint32_t y, int c, int bits) {
    const std::uint32_t base = (x * (3 + c) + y * (5 - c)) / 8 + (x / 64 + y / 48) * (c + 1);
    const std::uint32_t grain = Hash(x * 7919 + y * 104729 + c) & 7;
    const std::uint32_t v8 = (base + grain) & 0xFF;
    return bits == 16 ? v8 << 8 | (Hash(x + y * 31 + c) & 0xFF) : v8;
}

const Recipe kRecipes[] = {
    // 16 x 65535 RGB8 strip, ~300 colours in runs of rows.
    {16, 65535, 8, 2, false, [](std::uint32_t x, std::uint32_t y, int c) {
         const std::uint32_t colour = Hash(((y / 9) * 7 + x / 4) % 300 + 1);
         return (colour >> (8 * c)) & 0xFF;
     }},
    // The same strip, every pixel a colour of its own.
    {16, 65535, 8, 2, false, [](std::uint32_t x, std::uint32_t y, int c) {
         const std::uint32_t colour = ((y * 16 + x) * 2654435761u) & 0xFFFFFF;  // odd factor: a bijection mod 2^24
         return (colour >> (8 * c)) & 0xFF;
     }},
    {8192, 2048, 8, 6, false, [](std::uint32_t x, std::uint32_t y, int c) {
         return c == 3 ? 255u - (y & 0x3F) : Photo(x, y, c, 8);
     }},
    {65535, 256, 8, 2, false, [](std::uint32_t x, std::uint32_t y, int c) { return Photo(x, y, c, 8); }},
    {2048, 2048, 16, 2, true, [](std::uint32_t x, std::uint32_t y, int c) { return Photo(x, y, c, 16); }},
    // A small file, all of it inside the 32 KiB that zlib decodes.
    {16, 300, 8, 2, false, [](std::uint32_t x, std::uint32_t y, int c) { return Photo(x, y, c, 8); }},
};

const char* const kNames[] = {"Strip16x65535FewColours", "Strip16x65535Distinct", "Photo8192x2048Rgba8",
                              "Wide65535x256Rgb8", "Adam7_2048x2048Rgb16", "Small16x300Rgb8"};
constexpr int kPictures = 6;

const Bytes& File(int which) {
    static std::map<int, Bytes> files;
    auto it = files.find(which);
    if (it == files.end()) it = files.emplace(which, Encode(kRecipes[which])).first;
    return it->second;
}

// The wide and the interlaced pictures again, in libpng's 8 KiB IDAT chunks: the
// inflater then gets its input in small pieces, and more blocks span two of them.
const Bytes& SmallChunksFile(int which) {
    static std::map<int, Bytes> files;
    auto it = files.find(which);
    if (it == files.end()) it = files.emplace(which, Encode(kRecipes[which], 8 * 1024)).first;
    return it->second;
}

void SetCounters(benchmark::State& state, const Bytes& file) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.counters["file_MiB"] = double(file.size()) / (1 << 20);
}

void Load(benchmark::State& state, const Bytes& file) {
    const auto decode = [&] { benchmark::DoNotOptimize(vantile::LoadSourcePictureFromMemory(file)); };
    for (auto _ : state) decode();
    SetCounters(state, file);
    state.counters["peak_MiB"] = PeakMiB(decode);
}

void BM_Load(benchmark::State& state) { Load(state, File(static_cast<int>(state.range(0)))); }

// Pictures 2 to 4, in 64 KiB IDAT chunks and in 8 KiB ones (idat8k:1).
const Bytes& WideFile(const benchmark::State& state) {
    const int picture = static_cast<int>(state.range(0));
    return state.range(1) != 0 ? SmallChunksFile(picture) : File(picture);
}

void BM_LoadWide(benchmark::State& state) { Load(state, WideFile(state)); }

// The floor: every chunk's CRC and the IDAT stream inflated into a 64 KiB block.
void BM_InflateOnly(benchmark::State& state) {
    const Bytes& file = File(static_cast<int>(state.range(0)));
    const auto decode = [&] {
        std::vector<std::uint8_t> out(64 * 1024);
        z_stream z{};
        inflateInit(&z);
        std::uint32_t crc_ok = 1;
        for (std::size_t at = 8; at + 12 <= file.size();) {
            const std::uint32_t length = vantile::ReadBe32(&file[at]);
            const std::uint8_t* type = &file[at + 4];
            crc_ok &= crc32(0, type, length + 4) == vantile::ReadBe32(type + 4 + length);
            if (std::memcmp(type, "IDAT", 4) == 0) {
                z.next_in = const_cast<Bytef*>(type + 4);
                z.avail_in = length;
                while (z.avail_in > 0) {
                    z.next_out = out.data();
                    z.avail_out = static_cast<uInt>(out.size());
                    if (inflate(&z, Z_NO_FLUSH) != Z_OK) break;
                }
            }
            at += 12 + length;
        }
        inflateEnd(&z);
        benchmark::DoNotOptimize(crc_ok);
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state) decode();
    SetCounters(state, file);
    state.counters["peak_MiB"] = PeakMiB(decode);
}

#if VANTILE_HAVE_ISAL
// The same floor with ISA-L: its CRC-32 and its inflate, which reads the zlib header
// and tests the Adler-32 itself.
void IsalInflateOnly(benchmark::State& state, const Bytes& file) {
    const auto decode = [&] {
        std::vector<std::uint8_t> out(64 * 1024);
        auto inflater = std::make_unique<inflate_state>();
        isal_inflate_init(inflater.get());
        inflater->crc_flag = ISAL_ZLIB;
        std::uint32_t crc_ok = 1;
        for (std::size_t at = 8; at + 12 <= file.size();) {
            const std::uint32_t length = vantile::ReadBe32(&file[at]);
            const std::uint8_t* type = &file[at + 4];
            crc_ok &= crc32_gzip_refl(0, type, length + 4) == vantile::ReadBe32(type + 4 + length);
            if (std::memcmp(type, "IDAT", 4) == 0) {
                inflater->next_in = const_cast<std::uint8_t*>(type + 4);
                inflater->avail_in = length;
                while (inflater->avail_in > 0 && inflater->block_state != ISAL_BLOCK_FINISH) {
                    inflater->next_out = out.data();
                    inflater->avail_out = static_cast<std::uint32_t>(out.size());
                    if (isal_inflate(inflater.get()) != ISAL_DECOMP_OK) break;
                }
            }
            at += 12 + length;
        }
        benchmark::DoNotOptimize(crc_ok);
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state) decode();
    SetCounters(state, file);
    state.counters["peak_MiB"] = PeakMiB(decode);
}

void BM_IsalInflateOnly(benchmark::State& state) { IsalInflateOnly(state, File(static_cast<int>(state.range(0)))); }
void BM_IsalInflateOnlyWide(benchmark::State& state) { IsalInflateOnly(state, WideFile(state)); }
#endif

struct MemoryReader {
    const Bytes* file;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    std::memcpy(out, reader->file->data() + reader->at, n);
    reader->at += n;
}

// libpng row by row: each row (each pass row when interlaced) read whole, its
// first 16 pixels kept.
void BM_Libpng(benchmark::State& state) {
    const Bytes& file = File(static_cast<int>(state.range(0)));
    const auto decode = [&] {
        MemoryReader reader{&file, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        const std::uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
        const int interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
        const std::size_t row_bytes = png_get_rowbytes(png, info);
        const std::size_t kept_bytes = row_bytes / width * 16;
        std::vector<std::uint8_t> row(row_bytes), kept(kept_bytes * height);
        for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
            const std::uint32_t rows = interlaced ? (PNG_PASS_COLS(width, pass) ? PNG_PASS_ROWS(height, pass) : 0) : height;
            for (std::uint32_t r = 0; r < rows; ++r) {
                png_read_row(png, row.data(), nullptr);
                const std::uint32_t y = interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r;
                std::memcpy(&kept[y * kept_bytes], row.data(), kept_bytes);
            }
        }
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(kept.data());
    };
    for (auto _ : state) decode();
    SetCounters(state, file);
    state.counters["peak_MiB"] = PeakMiB(decode);
}

// libspng's progressive decoding, in the file's own sample format.
void BM_Libspng(benchmark::State& state) {
    const Bytes& file = File(static_cast<int>(state.range(0)));
    bool failed = false;
    const auto decode = [&] {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.data(), file.size());
        spng_ihdr ihdr{};
        spng_get_ihdr(ctx, &ihdr);
        std::size_t image_size = 0;
        spng_decoded_image_size(ctx, SPNG_FMT_PNG, &image_size);
        const std::size_t row_bytes = image_size / ihdr.height;
        const std::size_t kept_bytes = row_bytes / ihdr.width * 16;
        std::vector<std::uint8_t> row(row_bytes), kept(kept_bytes * ihdr.height);
        if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) != 0) failed = true;
        int status = 0;
        do {
            spng_row_info info{};
            if ((status = spng_get_row_info(ctx, &info)) != 0) break;
            status = spng_decode_row(ctx, row.data(), row.size());
            std::memcpy(&kept[info.row_num * kept_bytes], row.data(), kept_bytes);
        } while (status == 0);
        if (status != SPNG_EOI) failed = true;
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(kept.data());
    };
    for (auto _ : state) decode();
    if (failed) state.SkipWithError("libspng failed");
    SetCounters(state, file);
    state.counters["peak_MiB"] = PeakMiB(decode);
}

// A run over many files, as the command makes one: the small picture loaded 100 times,
// a large one 10 times, with the inflater and its buffers kept from one load to the
// next (keep:1) or made anew.
void BM_LoadManyFiles(benchmark::State& state) {
    const int picture = static_cast<int>(state.range(0));
    const Bytes& file = File(picture);
    const int loads = picture == kPictures - 1 ? 100 : 10;
    const auto decode = [&] {
        std::optional<vantile::KeepDecoderBuffers> keep;
        if (state.range(1) != 0) keep.emplace();
        for (int i = 0; i < loads; ++i) benchmark::DoNotOptimize(vantile::LoadSourcePictureFromMemory(file));
    };
    for (auto _ : state) decode();
    state.counters["files_per_s"] = benchmark::Counter(double(state.iterations()) * loads, benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = PeakMiB(decode);
}

void Pictures(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < kPictures; ++i) b->Arg(i);
    b->Unit(benchmark::kMillisecond);
    b->ArgName("picture");
}

// Pictures 2 to 4 in 64 KiB and in 8 KiB IDAT chunks (idat8k:1): the load against
// ISA-L's floor on the same file.
void WidePictures(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{2, 3, 4}, {0, 1}})->ArgNames({"picture", "idat8k"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_InflateOnly)->Apply(Pictures);
#if VANTILE_HAVE_ISAL
BENCHMARK(BM_IsalInflateOnly)->Apply(Pictures);
BENCHMARK(BM_IsalInflateOnlyWide)->Apply(WidePictures);
#endif
BENCHMARK(BM_Load)->Apply(Pictures);
BENCHMARK(BM_LoadWide)->Apply(WidePictures);
BENCHMARK(BM_Libpng)->Apply(Pictures);
BENCHMARK(BM_Libspng)->Apply(Pictures);
BENCHMARK(BM_LoadManyFiles)->ArgsProduct({{0, 5}, {0, 1}})->ArgNames({"picture", "keep"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 0; i < kPictures; ++i) std::printf("picture %d: %s\n", i, kNames[i]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
