// The command's text route on a full-height strip: the whole picture loaded, then
// encoded and printed, against the rows handed on from the decoder a block at a
// time, encoded and printed as they come. Reported per pixel, with the most heap
// either holds at once; then the encoder alone, and the codes' texts per row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/line_text.h"
#include "pipeline/load_picture.h"
#include "pipeline/stages.h"
#include "tests/support/heap_counter.h"
#include "tests/support/png_writer.h"

using namespace vantile;

namespace {

constexpr std::uint32_t kHeight = 65535;
// The command writes its text once a block of it has gathered.
constexpr std::size_t kTextBlock = 64 * 1024;

std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    return x;
}

// The row that row y repeats: pixel art repeats about two rows in three.
std::uint32_t SourceRow(std::uint32_t y) {
    while (y > 0 && Mix(y) % 100 < 65) --y;
    return y;
}

// kind 0: ~300 colours in short runs, rows often repeated; kind 1: every pixel its own colour.
const pngtest::Bytes& Strip(int kind) {
    static const pngtest::Bytes strips[2] = {
        pngtest::MakePng(pngtest::RgbImage(16, kHeight, [](std::uint32_t x, std::uint32_t y) {
            const std::uint32_t row = SourceRow(y);
            return (Mix(row * 16 + x / 3) % 300) * 0x030507u & 0xFFFFFF;
        }), {.filter = pngtest::kBestFilter, .idat_sizes = std::vector<std::size_t>(64, 8192)}),
        pngtest::MakePng(pngtest::RgbImage(16, kHeight, [](std::uint32_t x, std::uint32_t y) {
            return ((y * 16 + x) * 2654435761u) >> 8;
        }), {.filter = pngtest::kBestFilter, .idat_sizes = std::vector<std::size_t>(512, 8192)}),
    };
    return strips[kind];
}

void SetCounters(benchmark::State& state, const std::function<void()>& once) {
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * 16.0 * kHeight,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_heap_MiB"] = double(pngtest::PeakHeapDuring(once)) / (1 << 20);
}

// The route before streaming: the picture whole, its codes, their text.
void Whole(const pngtest::Bytes& file, std::string& text) {
    const Picture picture = LoadSourcePictureFromMemory(file);
    const std::vector<LineCode> codes = EncodeCollectedLines(picture).value();
    for (std::size_t at = 0; at < codes.size(); at += 2048) {
        AppendLinesText(text, std::span(codes).subspan(at, std::min<std::size_t>(2048, codes.size() - at)));
        if (text.size() >= kTextBlock) text.clear();
    }
}

// The command's route: codes and text made from each block of rows.
class Printed final : public LineRows {
public:
    explicit Printed(std::string& text) : text_(text) {}
    void Begin(std::uint32_t, std::uint32_t) override {}
    void Rows(const PixelTriple* rows, int count) override {
        codes_.resize(static_cast<std::size_t>(count));
        encoder_.Encode(rows, count, codes_.data());
        AppendLinesText(text_, codes_);
        if (text_.size() >= kTextBlock) text_.clear();
    }

private:
    std::string& text_;
    LineEncoder encoder_;
    std::vector<LineCode> codes_;
};

void Streamed(const pngtest::Bytes& file, std::string& text) {
    Printed printed(text);
    MemorySource source(file);
    LoadRows(source, printed);
}

void BM_WholePicture(benchmark::State& state) {
    const pngtest::Bytes& file = Strip(static_cast<int>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        Whole(file, text);
        benchmark::DoNotOptimize(text.data());
    }
    SetCounters(state, [&] { Whole(file, text); });
}

void BM_StreamedRows(benchmark::State& state) {
    const pngtest::Bytes& file = Strip(static_cast<int>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        Streamed(file, text);
        benchmark::DoNotOptimize(text.data());
    }
    SetCounters(state, [&] { Streamed(file, text); });
}

// The encoder alone, over rows in the decoder's blocks.
void BM_LineEncoder(benchmark::State& state) {
    const Picture picture = LoadSourcePictureFromMemory(Strip(static_cast<int>(state.range(0))));
    std::vector<LineCode> codes(kHeight);
    for (auto _ : state) {
        LineEncoder encoder;
        for (int first = 0; first < picture.Height(); first += 256) {
            const int count = std::min(256, picture.Height() - first);
            encoder.Encode(picture.ScanLine(first), count, codes.data() + first);
        }
        benchmark::DoNotOptimize(codes.data());
    }
    SetCounters(state, [] {});
}

// The strip's codes as text, a run of codes at a time as the command prints them.
// range(0): the strip; range(1): 0 decimal, 1 hex, 2 C initializers.
void BM_LineTexts(benchmark::State& state) {
    const std::vector<LineCode> codes =
        EncodeCollectedLines(LoadSourcePictureFromMemory(Strip(static_cast<int>(state.range(0))))).value();
    const auto format = state.range(1);
    std::string text;
    for (auto _ : state) {
        for (std::size_t at = 0; at < codes.size(); at += 2048) {
            const auto run = std::span(codes).subspan(at, std::min<std::size_t>(2048, codes.size() - at));
            if (format == 0) AppendLinesText(text, run);
            if (format == 1) AppendLinesHex(text, run);
            if (format == 2) AppendCInitializers(text, run);
            if (text.size() >= kTextBlock) text.clear();
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["ns_per_row"] = benchmark::Counter(static_cast<double>(state.iterations()) * kHeight,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_WholePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineEncoder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineTexts)->ArgsProduct({{0, 1}, {0, 1, 2}})->ArgNames({"strip", "format"});

}  // namespace
