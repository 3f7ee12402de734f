// Hostile files through every kind of source: each ends in its exact message, soon,
// and holding no more than the 16-column picture and fixed buffers, whatever the
// header or the chunk lengths claim.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "tests/support/heap_counter.h"
#include "tests/support/hostile_files.h"
#include "tests/support/png_failure_texts.h"

using namespace pngtest;

namespace {

// The tallest 16-column picture, 16 * 3 * 65535 bytes (3 MiB), and room for the
// fixed buffers: a 64 KiB inflate output block, file blocks of 64 KiB, small chunks.
constexpr std::size_t kHeapBound = 16 * 3 * 65535 + 512 * 1024;

enum class Source { kMemory, kFile, kPipe };

std::string TempPath(const char* name) {
    return testing::TempDir() + "vantile_hostile_" + std::to_string(::getpid()) + "_" + name;
}

// Loads `file` from memory, from a regular file, or from a pipe (a source whose
// size is unknown); returns the message or "loaded".
std::string OutcomeFrom(Source source, const Bytes& file) {
    const auto load = [](const std::function<void()>& run) -> std::string {
        try {
            run();
            return "loaded";
        } catch (const vantile::Exception& e) {
            return e.Message();
        }
    };
    switch (source) {
        case Source::kMemory: return Outcome(file);
        case Source::kFile: {
            const std::string path = TempPath("file.png");
            std::FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
            const std::string outcome = load([&] { vantile::LoadSourcePicture(path); });
            std::remove(path.c_str());
            return outcome;
        }
        case Source::kPipe: {
            int fds[2];
            if (::pipe(fds) != 0) return "no pipe";
            std::thread writer([&] {
                for (std::size_t at = 0; at < file.size();) {
                    const ssize_t n = ::write(fds[1], file.data() + at, file.size() - at);
                    if (n <= 0) break;
                    at += std::size_t(n);
                }
                ::close(fds[1]);
            });
            const std::string outcome = load([&] { vantile::LoadSourcePicture("/proc/self/fd/" + std::to_string(fds[0])); });
            // The decoder may stop reading early: drain so that the writer can finish.
            char sink[4096];
            while (::read(fds[0], sink, sizeof sink) > 0) {}
            writer.join();
            ::close(fds[0]);
            return outcome;
        }
    }
    return "";
}

class Hostile : public testing::TestWithParam<HostileFile> {};

TEST_P(Hostile, FailsWithItsMessageWithinTheHeapBound) {
    const Bytes file = GetParam().make();
    for (const Source source : {Source::kMemory, Source::kFile, Source::kPipe}) {
        std::string outcome;
        const std::size_t peak = PeakHeapDuring([&] { outcome = OutcomeFrom(source, file); });
        EXPECT_EQ(outcome, GetParam().message) << "source " << int(source);
        EXPECT_LE(peak, kHeapBound) << "source " << int(source);
    }
}

INSTANTIATE_TEST_SUITE_P(Decoder, Hostile, testing::ValuesIn(HostileFiles()),
                         [](const testing::TestParamInfo<HostileFile>& info) { return std::string(info.param.name); });

// 1024 rows of 512 KiB (512 MiB inflated) from about 600 KB: decoded right, while
// the heap holds the 16-column picture and fixed buffers only.
TEST(HostilePayload, CompressibleWidePictureDecodesWithinTheHeapBound) {
    constexpr int kRows = 1024;
    const Bytes file = CompressibleWidePicture(kRows);
    ASSERT_LT(file.size(), 1u << 20);
    vantile::Picture picture;
    const std::size_t peak = PeakHeapDuring([&] { picture = vantile::LoadSourcePictureFromMemory(file); });
    EXPECT_LE(peak, 16 * 3 * kRows + 512 * 1024);
    ASSERT_EQ(picture.Width(), 16);
    ASSERT_EQ(picture.Height(), kRows);
    for (int y = 0; y < kRows; y += 7) {
        for (int x = 0; x < 16; ++x) {
            const vantile::PixelTriple expected{CompressibleBlue(x), CompressibleGreen(x), CompressibleRed(x)};
            ASSERT_EQ(picture.ScanLine(y)[x], expected) << x << ", " << y;
        }
    }
}

// A 16 x 1 picture whose stream goes on for 256 MiB after its one row, then ends in
// a wrong checksum: nothing after the last row is inflated, so it loads, holding
// no more than the fixed buffers.
TEST(HostilePayload, DataPastTheLastRowIsNotInflated) {
    const Bytes row(1 + 16 * 3, 0x40);
    const Bytes padding(1 << 20, 0);
    Bytes stream = RepeatingZlib(row, padding, 256);
    stream.back() ^= 1;
    const Bytes file = PngOfStream(IhdrData(16, 1, 8, 2), stream, std::size_t(1) << 30);
    vantile::Picture picture;
    const std::size_t peak = PeakHeapDuring([&] { picture = vantile::LoadSourcePictureFromMemory(file); });
    EXPECT_LE(peak, 512u * 1024);
    ASSERT_EQ(picture.Height(), 1);
    EXPECT_EQ(picture.ScanLine(0)[15], (vantile::PixelTriple{0x40, 0x40, 0x40}));
}

// A named pipe that no program writes to reads as an empty file, at once.
TEST(HostileSource, PipeWithoutWriterIsAnEmptyFile) {
    const std::string path = TempPath("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string outcome;
    try {
        vantile::LoadSourcePicture(path);
    } catch (const vantile::Exception& e) {
        outcome = e.Message();
    }
    std::remove(path.c_str());
    EXPECT_EQ(outcome, kInvalidHeader);
}

}  // namespace
