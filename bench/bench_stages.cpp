// Collect, map and encode on a full-height strip, reported per pixel.
#include <benchmark/benchmark.h>

#include "pipeline/line_text.h"
#include "pipeline/stages.h"

using namespace vantile;

namespace {

// With 16 columns this makes 1,048,560 pixels, well under the 16,777,216 values of a 24-bit
// colour, so a strip can give every pixel its own.
constexpr int kHeight = 65535;

// kind 0: 16 colours in short runs; kind 1: every pixel its own colour.
Picture MakeStrip(int kind) {
    Picture p(16, kHeight);
    std::uint32_t n = 0;
    for (int r = 0; r < kHeight; ++r) {
        PixelTriple* row = p.ScanLine(r);
        for (int c = 0; c < 16; ++c, ++n) {
            // Kind 0 changes colour every three pixels, and since 16 is no multiple of 3 the runs
            // shift from row to row: row 0 starts 0, 0, 0, 1 and ends on 5, while row 1 (n = 16, r
            // = 1) starts 6, 6, 7.
            const TColor colour = kind == 0 ? PaletteColour(static_cast<int>((n / 3 + r) % 16))
                                            : (n * 2654435761u) >> 8;  // a bijection on 24 bits
            row[c] = TripleOf(colour);
        }
    }
    return p;
}

// The first call builds both strips, whichever kind it asks for. Callers take the reference before
// their timed loop, so that cost stays out of the figures. `kind` indexes the array unchecked and
// must be 0 or 1.
const Picture& Strip(int kind) {
    static const Picture strips[2] = {MakeStrip(0), MakeStrip(1)};
    return strips[kind];
}

void SetPerPixel(benchmark::State& state) {
    // Rate and invert together turn pixels per second into seconds per pixel: one pass in 10.4856
    // ms gives 1e-8, which the console prints as 10n. Call it after the loop, when the iteration
    // count is final.
    state.counters["ns_per_pixel"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 16.0 * kHeight,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Collect(benchmark::State& state) {
    const Picture& source = Strip(static_cast<int>(state.range(0)));
    ColourMap map;
    for (auto _ : state) {
        CollectColours(source, map);
        benchmark::DoNotOptimize(map.Count());
    }
    SetPerPixel(state);
}

void BM_Map(benchmark::State& state) {
    const Picture& source = Strip(static_cast<int>(state.range(0)));
    ColourMap map;
    // Collected once, outside the loop, so that only the mapping is timed.
    CollectColours(source, map);
    for (auto _ : state) benchmark::DoNotOptimize(MapPicture(source, map));
    SetPerPixel(state);
}

void BM_Encode(benchmark::State& state) {
    const Picture& source = Strip(static_cast<int>(state.range(0)));
    ColourMap map;
    CollectColours(source, map);
    const Picture mapped = MapPicture(source, map);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeLines(mapped));
    SetPerPixel(state);
}

void BM_MapEncodeFormat(benchmark::State& state) {
    const Picture& source = Strip(static_cast<int>(state.range(0)));
    ColourMap map;
    CollectColours(source, map);
    // The dereference relies on EncodeLines giving a result for the mapped strip.
    for (auto _ : state) benchmark::DoNotOptimize(LinesText(*EncodeLines(MapPicture(source, map))));
    SetPerPixel(state);
}

// The command's codes with nothing re-mapped: collect and encode in one pass.
void BM_EncodeCollected(benchmark::State& state) {
    const Picture& source = Strip(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EncodeCollectedLines(source));
    SetPerPixel(state);
}

// The same codes through the colour list: collect, then map and encode.
void BM_CollectThenEncodeMapped(benchmark::State& state) {
    const Picture& source = Strip(static_cast<int>(state.range(0)));
    ColourMap map;
    for (auto _ : state) {
        // Collecting stays inside the loop, so the time covers the same work from source to codes
        // as BM_EncodeCollected.
        CollectColours(source, map);
        benchmark::DoNotOptimize(EncodeMappedLines(source, map));
    }
    SetPerPixel(state);
}

}  // namespace

// Argument 0: 16 colours; 1: every pixel distinct (1,048,560 entries).
BENCHMARK(BM_Collect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Map)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapEncodeFormat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeCollected)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectThenEncodeMapped)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
