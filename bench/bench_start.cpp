// The command's start on small pictures, against the least a process can cost: each
// iteration starts start_floor (a C program that prints a line) and then vantile-lines,
// in turn, and `per_floor` is the command's time over the floor's. On a 16 x 300
// picture the command loads neither libpng, ISA-L nor libm (zlib decodes it whole, and it
// has no gamma), so its start is the C++ program's own; a library loaded again at every
// start, or a static initialiser that grows, shows here first. Pin it, the floor and the
// command alike: taskset -c N build/bench/bench_start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/png_writer.h"

extern char** environ;

namespace {

// 16 x 300 truecolour, a few colour runs down the strip, the best filter per row; with
// `chunks` before its IDAT. Written to /tmp as `kind`, removed at the end.
std::vector<std::string> written;

std::string WriteSmallFile(const char* kind, const std::vector<pngtest::Bytes>& chunks) {
    const pngtest::Image image = pngtest::RgbImage(16, 300, [](std::uint32_t x, std::uint32_t y) {
        return ((x / 4 + y / 20) % 7) * 0x243f6a + 0x102030;
    });
    pngtest::PngOptions options;
    options.filter = pngtest::kBestFilter;
    options.before_idat = chunks;
    const pngtest::Bytes file = pngtest::MakePng(image, options);
    const std::string path = "/tmp/vantile_bench_start_" + std::to_string(::getpid()) + "_" + kind + ".png";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    written.push_back(path);
    return path;
}

const std::string& SmallFile() {
    static const std::string name = WriteSmallFile("plain", {});
    return name;
}

// The same with a gAMA of 1/2.2: its table needs libm, which only such a picture loads.
const std::string& SmallGammaFile() {
    static const std::string name = WriteSmallFile("gamma", {pngtest::Chunk("gAMA", pngtest::Be32(45455))});
    return name;
}

// Seconds from the spawn of `args` (its output thrown away) to its exit.
double Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        status != 0)
        std::fprintf(stderr, "%s failed\n", argv[0]);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(end - start).count();
}

// The command with `args` after the floor, in turn; the iteration's time is the command's.
void AgainstFloor(benchmark::State& state, std::vector<std::string> args) {
    args.insert(args.begin(), VANTILE_LINES);
    double floor = 0, command = 0;
    for (auto _ : state) {
        floor += Run({START_FLOOR});
        const double seconds = Run(args);
        command += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["per_floor"] = command / floor;
}

void BM_StartVersion(benchmark::State& state) { AgainstFloor(state, {"--version"}); }
BENCHMARK(BM_StartVersion)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The codes of one small picture: what a build system's rule runs once per file.
void BM_StartSmallPicture(benchmark::State& state) { AgainstFloor(state, {SmallFile()}); }
BENCHMARK(BM_StartSmallPicture)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A gamma to apply: libm is loaded for its table.
void BM_StartSmallGammaPicture(benchmark::State& state) { AgainstFloor(state, {SmallGammaFile()}); }
BENCHMARK(BM_StartSmallGammaPicture)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same as a PNG: libpng is loaded for it.
void BM_StartSmallPicturePng(benchmark::State& state) {
    AgainstFloor(state, {"--format", "png", "--output", "/dev/null", SmallFile()});
}
BENCHMARK(BM_StartSmallPicturePng)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 1000 small pictures in one run, against 1000 floors: what is left is the work.
void BM_ThousandSmallPictures(benchmark::State& state) {
    std::vector<std::string> args(1000, SmallFile());
    args.insert(args.begin(), VANTILE_LINES);
    double floor = 0, command = 0;
    for (auto _ : state) {
        for (int n = 0; n < 1000; ++n) floor += Run({START_FLOOR});
        const double seconds = Run(args);
        command += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["per_1000_floors"] = command / floor;
}
BENCHMARK(BM_ThousandSmallPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const std::string& path : written) std::remove(path.c_str());
    benchmark::Shutdown();
    return 0;
}
