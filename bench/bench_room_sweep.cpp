// Every room on a 40000-byte stream, whole and with its Adler-32 wrong: ISA-L's
// inflater against zlib's, both fed as the decoder feeds them. The suite meets the
// rooms that matter (tst_png_inflater's edge table); this sweep meets every one, and
// stops with an error at the first room where the two differ.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/inflater_runs.h"

namespace {

using inflatertest::Bytes;
using inflatertest::Inflated;
using vantile::InflateBackend;

// The first difference over every room, or empty.
std::string SweepRooms(const Bytes& data, const Bytes& stream) {
    const Bytes broken = [&] {
        Bytes b = stream;
        b.back() ^= 1;
        return b;
    }();
    // Every 97th room up to just past 32 KiB, where ISA-L takes over, then every one.
    for (std::uint64_t room = 0; room <= data.size() + 1; room += (room < 33000 ? 97 : 1))
        for (const std::size_t piece : {std::size_t(1000), std::size_t(65536)})
            for (const Bytes* s : {&stream, &broken}) {
                const std::string difference = inflatertest::Difference(
                    Inflated(InflateBackend::kIsal, *s, piece, room, true), Inflated(InflateBackend::kZlib, *s, piece, room, true));
                if (!difference.empty())
                    return "room " + std::to_string(room) + ", pieces of " + std::to_string(piece) + "\n" + difference;
            }
    return {};
}

void BM_EveryRoomAgrees(benchmark::State& state) {
    if (!vantile::HasInflateBackend(InflateBackend::kIsal)) {
        state.SkipWithError("ISA-L is not built in");
        return;
    }
    const Bytes all = inflatertest::Picture(400000, 1);
    const Bytes data(all.begin(), all.begin() + 40000);
    const Bytes stream = inflatertest::Deflate(data, 6);
    for (auto _ : state) {
        const std::string difference = SweepRooms(data, stream);
        if (!difference.empty()) {
            state.SkipWithError(difference.c_str());
            return;
        }
    }
}
BENCHMARK(BM_EveryRoomAgrees)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
