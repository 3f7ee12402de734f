// What vantile-lines adds to the stages: re-maps found by colour and the output
// texts, on a full-height strip, each beside the stage it follows.
#include <benchmark/benchmark.h>

#include "pipeline/line_text.h"
#include "pipeline/stages.h"

using namespace vantile;

namespace {

constexpr int kHeight = 65535;
constexpr int kRemaps = 60000;

// Every pixel its own colour: 1,048,560 entries.
const Picture& DistinctStrip() {
    static const Picture strip = [] {
        Picture p(16, kHeight);
        std::uint32_t n = 0;
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < 16; ++c, ++n) p.ScanLine(r)[c] = TripleOf((n * 2654435761u) >> 8);
        return p;
    }();
    return strip;
}

const std::vector<LineCode>& Codes() {
    static const std::vector<LineCode> codes = [] {
        std::vector<LineCode> c(kHeight);
        for (int i = 0; i < kHeight; ++i) c[i] = static_cast<LineCode>(0x9E3779B97F4A7C15ull * (i + 1));
        return c;
    }();
    return codes;
}

// The baseline of the re-maps: collecting the colours they are looked up in.
void BM_CollectDistinct(benchmark::State& state) {
    ColourMap map;
    for (auto _ : state) {
        CollectColours(DistinctStrip(), map);
        benchmark::DoNotOptimize(map.Count());
    }
}

// A fresh map each time, so the position table is built in every iteration.
void BM_CollectAndRemap60000(benchmark::State& state) {
    ColourMap map;
    for (auto _ : state) {
        CollectColours(DistinctStrip(), map);
        // The last entries: a walk from the front would meet them last.
        for (int i = 0; i < kRemaps; ++i) {
            const int position = map.PositionOf(map.EntryColour(map.Count() - 1 - i));
            map.RemapEntry(position, i & 15);
        }
        benchmark::DoNotOptimize(map.EntryIndex(0));
    }
}

// The pane's decimal text is the baseline of the command's other forms.
void BM_TextDecimal(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LinesText(Codes()));
}

void BM_TextHex(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LinesHex(Codes()));
}

void BM_TextCArray(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LinesCArray(Codes(), "sprite"));
}

void BM_TextColourList(benchmark::State& state) {
    ColourMap map;
    CollectColours(DistinctStrip(), map);
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < map.Count(); ++i) {
            map.AppendEntryText(text, i);
            text += '\n';
        }
        benchmark::DoNotOptimize(text);
    }
}

}  // namespace

BENCHMARK(BM_CollectDistinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectAndRemap60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDecimal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextHex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextCArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextColourList)->Unit(benchmark::kMillisecond);
