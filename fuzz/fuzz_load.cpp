// libFuzzer target: any bytes through the in-memory load must end in a picture
// of the promised shape or in one of our failures, never a crash or a hang.
// Each input is loaded as given, and with every chunk's CRC made right, so that
// mutations reach the header rules, inflate and the rows instead of stopping at
// the first CRC test. The repaired bytes are also decoded from a source that
// hands out a few bytes at a time and does not know its size, like a pipe: the
// outcome must be the same. Where ISA-L is built in, each of these decodes runs
// with zlib's inflater and with ISA-L's as well, and the two must agree on every
// message and every pixel.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"
#include "pipeline/picture.h"
#include "pipeline/png_decoder.h"
#include "pipeline/png_inflater.h"
#include "pipeline/png_source.h"
#include "tests/support/png_writer.h"

namespace {

// A failure message must be one of the decoder's; the zlib one carries a status text.
bool KnownMessage(const std::string& message) {
    static const std::vector<std::string> known = [] {
        std::vector<std::string> texts;
        const auto add = [&](const vantile::Exception& e) { texts.push_back(e.Message()); };
        add(vantile::EPNGInvalidFileHeader());
        add(vantile::EPngUnexpectedEnd());
        add(vantile::EPNGIHDRNotFirst());
        add(vantile::EPngInvalidCRC());
        add(vantile::EPngInvalidIHDR());
        add(vantile::EPNGSizeExceeds());
        add(vantile::EPNGUnknownCompression());
        add(vantile::EPNGUnknownInterlace());
        add(vantile::EPNGUnknownCriticalChunk());
        add(vantile::EPNGInvalidPalette());
        add(vantile::EPNGMissingMultipleIDAT());
        add(vantile::EPNGNoImageData());
        using vantile::InflateStatus;
        for (InflateStatus status : {InflateStatus::kNeedDictionary, InflateStatus::kStreamError,
                                     InflateStatus::kDataError, InflateStatus::kMemoryError,
                                     InflateStatus::kBufferError})
            add(vantile::EPNGZLIBError(vantile::InflateStatusText(status)));
        return texts;
    }();
    for (const std::string& text : known)
        if (message == text) return true;
    return false;
}

// Memory handed out `piece` bytes at a time, its size unknown.
class TrickleSource final : public vantile::ByteSource {
public:
    TrickleSource(std::span<const std::uint8_t> bytes, std::size_t piece) : inner_(bytes), piece_(piece) {}
    std::span<const std::uint8_t> Read(std::size_t max) override { return inner_.Read(std::min(max, piece_)); }
    std::uint64_t Skip(std::uint64_t count) override { return inner_.Skip(count); }
    std::optional<std::uint64_t> Remaining() const override { return std::nullopt; }

private:
    vantile::MemorySource inner_;
    std::size_t piece_;
};

// The picture's rows and mark as one string, or the failure's message.
std::string Decoded(vantile::ByteSource& source, vantile::InflateBackend backend) {
    try {
        const vantile::Picture picture = vantile::DecodePng(source, backend);
        std::string text(reinterpret_cast<const char*>(picture.ScanLine(0)),
                         std::size_t(picture.Width()) * picture.Height() * 3);
        return text + (picture.Transparent ? "T" + std::to_string(picture.TransparentColor) : "-");
    } catch (const vantile::Exception& failure) {
        return "failure: " + failure.Message();
    }
}

// The outcome with zlib; with ISA-L too where it is built in, trapping if they differ.
std::string DecodedByEach(std::span<const std::uint8_t> bytes, std::size_t piece) {
    const auto decode = [&](vantile::InflateBackend backend) {
        vantile::MemorySource whole(bytes);
        TrickleSource trickle(bytes, piece);
        const std::string outcome = Decoded(whole, backend);
        if (piece > 0 && Decoded(trickle, backend) != outcome) __builtin_trap();
        return outcome;
    };
    const std::string zlib = decode(vantile::InflateBackend::kZlib);
    if (vantile::HasInflateBackend(vantile::InflateBackend::kIsal) &&
        decode(vantile::InflateBackend::kIsal) != zlib)
        __builtin_trap();
    return zlib;
}

// The rows that LoadRows hands on, as one string.
class RowsText final : public vantile::LineRows {
public:
    void Begin(std::uint32_t, std::uint32_t) override {}
    void Rows(const vantile::PixelTriple* rows, int count) override {
        text.append(reinterpret_cast<const char*>(rows), std::size_t(count) * vantile::kLineColumns * 3);
    }
    std::string text;
};

// The load's rows, or its failure's message; LoadRows must give the same as the
// picture's load.
void LoadOnce(std::span<const std::uint8_t> bytes) {
    std::string loaded;
    try {
        const vantile::Picture picture = vantile::LoadSourcePictureFromMemory(bytes);
        if (picture.Width() != vantile::kLineColumns || picture.Height() < 1 || picture.Height() > 65535)
            __builtin_trap();
        loaded.assign(reinterpret_cast<const char*>(picture.ScanLine(0)), std::size_t(picture.Height()) * 16 * 3);
    } catch (const vantile::Exception& failure) {
        if (!KnownMessage(failure.Message())) __builtin_trap();
        loaded = "failure: " + failure.Message();
    }
    RowsText rows;
    std::string streamed;
    try {
        vantile::MemorySource source(bytes);
        vantile::LoadRows(source, rows);
        streamed = rows.text;
    } catch (const vantile::Exception& failure) {
        streamed = "failure: " + failure.Message();
    }
    if (streamed != loaded) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadOnce(std::span(data, size));
    DecodedByEach(std::span(data, size), 0);
    const std::vector<std::uint8_t> repaired = pngtest::WithRightCrcs({data, data + size});
    if (size > 8 && std::memcmp(repaired.data(), data, size) != 0) LoadOnce(repaired);
    if (size > 8) DecodedByEach(repaired, 1 + data[size - 1] % 16);
    return 0;
}
