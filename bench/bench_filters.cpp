// The row filters undone over a strip's kept bytes, row after row as a decode runs
// them: the form Unfilter chose against the plain loops, and the one step that also
// turns RGB rows to blue, green, red against Unfilter alone, reported per row.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "pipeline/png_filters.h"

using namespace vantile;

namespace {

constexpr int kRows = 4096;
constexpr std::ptrdiff_t kPad = 8;

// kRows rows of random filtered bytes, `stride` apart.
std::vector<std::uint8_t> RandomRows(std::ptrdiff_t stride) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> filtered(static_cast<std::size_t>(stride * kRows));
    for (auto& byte : filtered) byte = static_cast<std::uint8_t>(rng());
    return filtered;
}

// range(0): filter type 1 to 4; range(1): bytes a pixel (3 RGB, 4 RGBA); range(2): 1 chosen, 0 plain.
void BM_UnfilterStrip(benchmark::State& state) {
    const int filter = static_cast<int>(state.range(0));
    const std::ptrdiff_t step = state.range(1);
    const bool chosen = state.range(2) != 0;
    const std::ptrdiff_t count = 16 * step;
    const std::ptrdiff_t stride = kPad + count + 8;
    const std::vector<std::uint8_t> filtered = RandomRows(stride);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride * (kRows + 1)), 0);
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            const std::uint8_t* src = filtered.data() + r * stride + kPad;
            const std::uint8_t* prev = rows.data() + r * stride + kPad;
            std::uint8_t* cur = rows.data() + (r + 1) * stride + kPad;
            if (chosen)
                Unfilter(filter, src, cur, prev, count, step);
            else
                UnfilterScalar(filter, src, cur, prev, count, step);
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["ns_per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The commonest rows, 16 RGB pixels: unfiltered and turned to blue, green, red in
// one step, against Unfilter alone. range(0): filter type 1 to 4; range(1): 1 one step, 0 Unfilter.
void BM_UnfilterRgb16Strip(benchmark::State& state) {
    const int filter = static_cast<int>(state.range(0));
    const bool one_step = state.range(1) != 0;
    if (!CanUnfilterRgb16()) return state.SkipWithError("no SSSE3");
    constexpr std::ptrdiff_t kCount = 48;
    constexpr std::ptrdiff_t kStride = kPad + kCount + 8;
    const std::vector<std::uint8_t> filtered = RandomRows(kStride);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(kStride * (kRows + 1)), 0);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kCount * kRows));
    for (auto _ : state) {
        for (int r = 0; r < kRows; ++r) {
            const std::uint8_t* src = filtered.data() + r * kStride + kPad;
            const std::uint8_t* prev = rows.data() + r * kStride + kPad;
            std::uint8_t* cur = rows.data() + (r + 1) * kStride + kPad;
            if (one_step)
                UnfilterRgb16(filter, src, cur, prev, pixels.data() + r * kCount);
            else
                Unfilter(filter, src, cur, prev, kCount, 3);
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["ns_per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_UnfilterRgb16Strip)->ArgsProduct({{1, 2, 3, 4}, {1, 0}})->ArgNames({"filter", "one_step"});
BENCHMARK(BM_UnfilterStrip)->ArgsProduct({{1, 2, 3, 4}, {3, 4}, {1, 0}})->ArgNames({"filter", "bytes", "chosen"});
