// The command's PNG formats on a full-height strip: --format spin --size 1024, whose
// 1,048,576 pixels each look up one cell, against --format png of the same picture,
// whose 1,048,560 pixels are the cells. The spin should stay within 2 times png.
// Run by hand: build/bench/bench_preview.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/png_file.h"
#include "pipeline/png_encoder.h"
#include "pipeline/stages.h"
#include "preview/spin_image.h"

extern char** environ;

using namespace vantile;

namespace {

constexpr int kHeight = 65535;

// Palette colours in runs of four along a row and eight down, shifted by row, as a
// drawn picture's stripes; `noisy`: every pixel a random index.
Picture MappedStrip(bool noisy) {
    Picture p(kLineColumns, kHeight);
    std::uint32_t state = 1;
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kLineColumns; ++c) {
            state = state * 1664525u + 1013904223u;
            const int index = noisy ? static_cast<int>(state >> 28) : (c / 4 + r / 8) % kPaletteSize;
            p.ScanLine(r)[c] = TripleOf(PaletteColour(index));
        }
    return p;
}

const Picture& Strip(bool noisy) {
    static const Picture stripes = MappedStrip(false), noise = MappedStrip(true);
    return noisy ? noise : stripes;
}

// The strip as a PNG file for the command to load.
const std::string& StripFile(bool noisy) {
    static const std::array<std::string, 2> files = [] {
        std::array<std::string, 2> names;
        for (int n = 0; n < 2; ++n) {
            names[n] = "/tmp/vantile_bench_preview_" + std::to_string(::getpid()) + (n ? "_noise.png" : "_stripes.png");
            const PaletteImage image = MappedImage(Strip(n));
            std::ofstream(names[n], std::ios::binary)
                << EncodeIndexedPng(image.width, image.height, ImageColours(image.colours), image.indexes);
        }
        return names;
    }();
    return files[noisy];
}

void RunCommand(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(VANTILE_LINES)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, VANTILE_LINES, nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        status != 0)
        std::fprintf(stderr, "vantile-lines failed\n");
}

// Arg: 0 stripes, 1 noise. The whole command: start, load, map, draw, PNG, write.
void BM_CommandPng(benchmark::State& state) {
    const std::string file = StripFile(state.range(0));
    for (auto _ : state) RunCommand({"--format", "png", "--output", "/dev/null", file});
}
BENCHMARK(BM_CommandPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommandSpin1024(benchmark::State& state) {
    const std::string file = StripFile(state.range(0));
    for (auto _ : state) RunCommand({"--format", "spin", "--size", "1024", "--output", "/dev/null", file});
}
BENCHMARK(BM_CommandSpin1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts after the load: the picture to PNG through libpng, as the command makes it.
cli::Options Format(cli::Format format) {
    cli::Options options;
    options.format = format;
    options.spin_size = 1024;
    return options;
}

void BM_PictureFilePng(benchmark::State& state) {
    const cli::Options options = Format(cli::Format::kPng);
    for (auto _ : state) benchmark::DoNotOptimize(cli::PictureFile(options, Strip(state.range(0))).size());
    state.counters["bytes"] = static_cast<double>(cli::PictureFile(options, Strip(state.range(0))).size());
}
BENCHMARK(BM_PictureFilePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PictureFileSpin1024(benchmark::State& state) {
    const cli::Options options = Format(cli::Format::kSpin);
    for (auto _ : state) benchmark::DoNotOptimize(cli::PictureFile(options, Strip(state.range(0))).size());
    state.counters["bytes"] = static_cast<double>(cli::PictureFile(options, Strip(state.range(0))).size());
}
BENCHMARK(BM_PictureFileSpin1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The spin drawn alone, and the window's encoder on it beside libpng.
void BM_SpinImageOnly1024(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SpinImage(Strip(state.range(0)), 1024).indexes.data());
}
BENCHMARK(BM_SpinImageOnly1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EncoderSpin1024(benchmark::State& state) {
    const PaletteImage spin = SpinImage(Strip(state.range(0)), 1024);
    const std::vector<Rgb> colours = ImageColours(spin.colours);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeIndexedPng(spin.width, spin.height, colours, spin.indexes).size());
}
BENCHMARK(BM_EncoderSpin1024)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const bool noisy : {false, true}) std::remove(StripFile(noisy).c_str());
    benchmark::Shutdown();
}
