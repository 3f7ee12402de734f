// Peak memory of the load on hostile payloads: heap (counted in front of malloc) and
// resident set growth (the kernel's high-water mark, reset before each load). The
// streaming decoder should hold the 16-column picture, 48 bytes a row, plus a fixed
// amount, however wide the picture or however much its data inflates to.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <string>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_bytes.h"
#include "tests/support/heap_counter.h"
#include "tests/support/hostile_files.h"

namespace {

// The most heap `decode` holds at once, every library's, in MiB.
double PeakMiB(const std::function<void()>& decode) { return double(pngtest::PeakHeapDuring(decode)) / (1 << 20); }

using pngtest::Bytes;

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Writing 5 to clear_refs sets the high-water mark back to the current RSS.
void ResetRssPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void Load(const Bytes& file) {
    try {
        benchmark::DoNotOptimize(vantile::LoadSourcePictureFromMemory(file));
    } catch (const vantile::Exception&) {
    }
}

void Report(benchmark::State& state, const Bytes& file, double rows, double inflated_bytes) {
    const double heap = PeakMiB([&] { Load(file); });
    ResetRssPeak();
    const long rss_before = StatusKiB("VmRSS");
    Load(file);
    const double picture = 48 * rows / (1 << 20);
    state.counters["file_MiB"] = double(file.size()) / (1 << 20);
    state.counters["inflated_MiB"] = inflated_bytes / (1 << 20);
    state.counters["picture_MiB"] = picture;
    state.counters["peak_heap_MiB"] = heap;
    state.counters["heap_beyond_picture_KiB"] = (heap - picture) * 1024;
    state.counters["rss_growth_MiB"] = double(StatusKiB("VmHWM") - rss_before) / 1024;
}

// 65535-wide RGBA16 (or `range(1)` wide), `range(0)` rows, each inflating to 8 bytes a pixel.
void BM_CompressiblePicture(benchmark::State& state) {
    const auto rows = static_cast<std::uint32_t>(state.range(0));
    const auto width = static_cast<std::uint32_t>(state.range(1));
    const Bytes file = pngtest::CompressibleWidePicture(rows, width);
    for (auto _ : state) Load(file);
    Report(state, file, rows, double(rows) * (1 + 8.0 * width));
}
BENCHMARK(BM_CompressiblePicture)
    ->ArgNames({"rows", "width"})
    ->Args({1024, 4096})->Args({1024, 16384})->Args({1024, 65535})
    ->Args({256, 65535})->Args({4096, 65535})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

// The hostile files of the tests, each a failure; `range(0)` indexes them.
void BM_HostileFile(benchmark::State& state) {
    const pngtest::HostileFile& hostile = pngtest::HostileFiles()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(hostile.name);
    const Bytes file = hostile.make();
    for (auto _ : state) Load(file);
    // Every one starts with a whole IHDR: the height is at bytes 20 to 23.
    const double rows = double(vantile::ReadBe32(&file[20]));
    Report(state, file, rows, 0);
}
BENCHMARK(BM_HostileFile)->DenseRange(0, int(pngtest::HostileFiles().size()) - 1)->Unit(benchmark::kMicrosecond);

// 100000 gAMA chunks (1.6 MB) before a 16 x 1 picture: each chunk's cost should
// be reading it, not rebuilding the gamma table (256 powers) again.
void BM_ManyGammaChunks(benchmark::State& state) {
    Bytes file = pngtest::Join({pngtest::Signature(), pngtest::Chunk("IHDR", pngtest::IhdrData(16, 1, 8, 2))});
    for (int i = 0; i < 100000; ++i) {
        const Bytes chunk = pngtest::Chunk("gAMA", pngtest::Be32(40000 + i % 2));
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    file = pngtest::Join({file, pngtest::Chunk("IDAT", pngtest::Zlib(Bytes(49, 0))), pngtest::Chunk("IEND", {})});
    for (auto _ : state) Load(file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    Report(state, file, 1, 49);
}
BENCHMARK(BM_ManyGammaChunks)->Unit(benchmark::kMillisecond);

// A 16 x 1 picture in one 4 MB IDAT whose stream goes on after the row with 4 GiB
// of zeros, each MiB deflated to about 1 KB. The load should cost about what
// inflating the row alone costs: nothing past the last row is inflated.
Bytes FillerFile() {
    const Bytes row(1 + 16 * 3, 0x40);
    return pngtest::PngOfStream(pngtest::IhdrData(16, 1, 8, 2), pngtest::RepeatingZlib(row, Bytes(1 << 20, 0), 4096),
                                std::size_t(1) << 30);
}

void BM_FillerAfterLastRow(benchmark::State& state) {
    const Bytes file = FillerFile();
    for (auto _ : state) Load(file);
    Report(state, file, 1, 49);
}
BENCHMARK(BM_FillerAfterLastRow)->Unit(benchmark::kMicrosecond);

// Its floor, in two parts: zlib inflating the same stream until the row's 49 bytes
// are out, and zlib's CRC-32 over the IDAT's type and data, which the chunk rules
// ask for whatever the rows need.
constexpr std::size_t kFillerData = 8 + 25 + 8;  // signature, IHDR, the IDAT's length and type

std::size_t FillerLength(const Bytes& file) {
    return vantile::ReadBe32(file.data() + kFillerData - 8);
}

void BM_FillerChunkCrcZlibOnly(benchmark::State& state) {
    const Bytes file = FillerFile();
    const std::size_t length = FillerLength(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, file.data() + kFillerData - 4, static_cast<uInt>(length + 4)));
}
BENCHMARK(BM_FillerChunkCrcZlibOnly)->Unit(benchmark::kMicrosecond);

void BM_FillerFirstRowZlibOnly(benchmark::State& state) {
    const Bytes file = FillerFile();
    const std::size_t data = kFillerData;
    const std::size_t length = FillerLength(file);
    std::uint8_t row[49];
    for (auto _ : state) {
        z_stream z{};
        inflateInit(&z);
        z.next_in = const_cast<Bytef*>(file.data() + data);
        z.avail_in = static_cast<uInt>(length);
        z.next_out = row;
        z.avail_out = sizeof row;
        benchmark::DoNotOptimize(inflate(&z, Z_NO_FLUSH));
        inflateEnd(&z);
    }
}
BENCHMARK(BM_FillerFirstRowZlibOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Large blocks mapped and unmapped each time, never kept: a load's resident
    // growth is then its own, not the reuse of pages an earlier load left behind.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
