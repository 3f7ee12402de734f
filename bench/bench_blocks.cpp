// What each deflate block costs the inflaters: the same 8 MiB of picture-like bytes
// deflated at level 6 into blocks of 512, 2048 and 16384 symbols (zlib's memLevel 3, 5
// and 8; 8 is the default libpng uses), fed in libpng's 8 KiB IDAT pieces. The ISA-L
// inflater begins every block as a stream of its own, so its cost per block shows
// beside ISA-L decoding the whole stream as one and beside zlib's inflater.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#if VANTILE_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "pipeline/png_inflater.h"
#include "bench_hash.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPiece = 8 * 1024;
constexpr std::size_t kDataSize = 8 << 20;

using bench::Hash;

// Rows of 24 KiB as a photograph's, each byte a smooth ramp with a little grain.
const Bytes& Data() {
    static const Bytes data = [] {
        Bytes bytes(kDataSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto x = static_cast<std::uint32_t>(i % 24576), y = static_cast<std::uint32_t>(i / 24576);
            bytes[i] = static_cast<std::uint8_t>((x / 7 + y / 3 + (x / 96) * 5) + (Hash(std::uint32_t(i)) & 7));
        }
        return bytes;
    }();
    return data;
}

struct Stream {
    Bytes bytes;
    std::int64_t blocks = 0;
};

// Data() deflated at level 6 with `mem_level`, and its blocks counted by zlib.
const Stream& Deflated(int mem_level) {
    static std::map<int, Stream> streams;
    auto it = streams.find(mem_level);
    if (it != streams.end()) return it->second;
    Stream stream;
    const Bytes& data = Data();
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, 15, mem_level, Z_DEFAULT_STRATEGY);
    stream.bytes.resize(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytes::value_type*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = stream.bytes.data();
    z.avail_out = static_cast<uInt>(stream.bytes.size());
    deflate(&z, Z_FINISH);
    stream.bytes.resize(z.total_out);
    deflateEnd(&z);

    z_stream counter{};
    inflateInit(&counter);
    std::vector<std::uint8_t> out(1 << 16);
    counter.next_in = stream.bytes.data();
    counter.avail_in = static_cast<uInt>(stream.bytes.size());
    int result = Z_OK;
    while (result == Z_OK) {
        counter.next_out = out.data();
        counter.avail_out = static_cast<uInt>(out.size());
        result = inflate(&counter, Z_BLOCK);
        // Bit 7: stopped at a block's end; bit 6: that was the last block.
        if ((counter.data_type & 128) != 0 && (counter.data_type & 64) == 0) ++stream.blocks;
    }
    inflateEnd(&counter);
    return streams.emplace(mem_level, std::move(stream)).first->second;
}

struct Discard final : vantile::InflateSink {
    std::uint64_t total = 0;
    void Take(std::span<const std::uint8_t> bytes) override { total += bytes.size(); }
};

void Report(benchmark::State& state, const Stream& stream) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDataSize));
    state.counters["blocks"] = double(stream.blocks);
    // Time per iteration over the blocks: falls towards the decoding's own cost as
    // blocks grow; where it rises at small blocks, the start of each block costs.
    state.counters["per_block"] = benchmark::Counter(double(stream.blocks) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One of the decoder's inflaters, a piece at a time.
void BM_Inflater(benchmark::State& state) {
    const auto backend = state.range(0) == 0 ? vantile::InflateBackend::kZlib : vantile::InflateBackend::kIsal;
    if (!vantile::HasInflateBackend(backend)) {
        state.SkipWithError("backend not built in");
        return;
    }
    const Stream& stream = Deflated(static_cast<int>(state.range(1)));
    auto inflater = vantile::MakeInflater(backend);
    for (auto _ : state) {
        inflater->Reset();
        Discard sink;
        vantile::InflateStatus status = vantile::InflateStatus::kOk;
        for (std::size_t at = 0; at < stream.bytes.size() && status == vantile::InflateStatus::kOk; at += kPiece) {
            const std::size_t size = std::min(kPiece, stream.bytes.size() - at);
            status = inflater->Inflate({stream.bytes.data() + at, size}, ~std::uint64_t(0), sink).status;
        }
        if (status != vantile::InflateStatus::kStreamEnd || sink.total != kDataSize) state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(sink.total);
    }
    Report(state, stream);
}

#if VANTILE_HAVE_ISAL
// ISA-L on the whole stream as one, the same pieces, into 64 KiB of output at a time.
void BM_IsalAlone(benchmark::State& state) {
    const Stream& stream = Deflated(static_cast<int>(state.range(0)));
    static inflate_state isal;
    std::vector<std::uint8_t> out(64 * 1024);
    for (auto _ : state) {
        isal_inflate_init(&isal);
        isal.crc_flag = ISAL_ZLIB;
        std::uint64_t total = 0;
        for (std::size_t at = 0; at < stream.bytes.size() && isal.block_state != ISAL_BLOCK_FINISH; at += kPiece) {
            isal.next_in = const_cast<std::uint8_t*>(stream.bytes.data() + at);
            isal.avail_in = static_cast<std::uint32_t>(std::min(kPiece, stream.bytes.size() - at));
            do {
                isal.next_out = out.data();
                isal.avail_out = static_cast<std::uint32_t>(out.size());
                if (isal_inflate(&isal) != ISAL_DECOMP_OK) state.SkipWithError("isal_inflate failed");
                total += out.size() - isal.avail_out;
            } while (isal.avail_out == 0);
        }
        if (total != kDataSize) state.SkipWithError("wrong result");
        benchmark::DoNotOptimize(total);
    }
    Report(state, stream);
}
BENCHMARK(BM_IsalAlone)->ArgName("mem_level")->Arg(3)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK(BM_Inflater)
    ->ArgsProduct({{0, 1}, {3, 5, 8}})
    ->ArgNames({"isal", "mem_level"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
