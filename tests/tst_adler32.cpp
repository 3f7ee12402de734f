// The decoder's Adler-32 against zlib's: every length around its 16-byte steps and its
// reduction runs, from several starting sums, on bytes that make the sums largest.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "pipeline/adler32.h"

namespace {

std::uint32_t ZlibAdler(std::uint32_t adler, const std::vector<std::uint8_t>& bytes, std::size_t from,
                        std::size_t count) {
    return static_cast<std::uint32_t>(::adler32(adler, bytes.data() + from, static_cast<uInt>(count)));
}

TEST(Adler32, IsZlibsForEveryLengthAndStart) {
    struct Case {
        const char* name;
        std::uint8_t (*byte)(std::size_t);
    };
    const Case fills[] = {
        {"all 255, the largest sums", [](std::size_t) -> std::uint8_t { return 255; }},
        {"all 0", [](std::size_t) -> std::uint8_t { return 0; }},
        {"mixed", [](std::size_t i) { return static_cast<std::uint8_t>((i * 2654435761u) >> 13); }},
    };
    // 65520 in both halves is the largest sum a stream can carry in.
    const std::uint32_t starts[] = {1, 0, 0xFFF0FFF0, 0x12345678 % 65521};
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    // Around one reduction run (5552 bytes) and a few of them.
    for (std::size_t n : {5535, 5551, 5552, 5553, 5568, 11103, 11104, 11105, 16656, 100000}) lengths.push_back(n);
    for (const Case& fill : fills) {
        std::vector<std::uint8_t> bytes(100000 + 15);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = fill.byte(i);
        for (const std::uint32_t start : starts)
            for (const std::size_t n : lengths)
                for (const std::size_t from : {std::size_t{0}, std::size_t{7}}) {
                    const std::span<const std::uint8_t> span(bytes.data() + from, n);
                    ASSERT_EQ(vantile::Adler32(start, span), ZlibAdler(start, bytes, from, n))
                        << fill.name << ", start " << start << ", " << n << " bytes from " << from;
                }
    }
}

// A stream's sum taken in pieces of any size is its sum taken whole.
TEST(Adler32, CarriesOverPieces) {
    std::vector<std::uint8_t> bytes(20000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
    const std::uint32_t whole = ZlibAdler(1, bytes, 0, bytes.size());
    for (const std::size_t piece : {1, 15, 16, 17, 4096, 5553}) {
        std::uint32_t adler = 1;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            adler = vantile::Adler32(adler, std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        EXPECT_EQ(adler, whole) << "pieces of " << piece;
    }
}

}  // namespace
