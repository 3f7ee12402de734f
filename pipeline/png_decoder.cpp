#include "png_decoder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "failures.h"
#include "png_bytes.h"
#include "png_chunks.h"
#include "png_header.h"
#include "png_inflate.h"
#include "png_rows.h"

namespace vantile {

namespace {

// The most data any chunk we interpret needs: PLTE's 256 entries.
constexpr std::size_t kMaxPaletteBytes = 768;
constexpr std::size_t kMaxTransparencyBytes = 256;
// IDAT data is passed to inflate in blocks of this size as it is read.
constexpr std::size_t kIdatBlock = 64 * 1024;
// Rows handed on at a time when they are not kept: 12 KiB of pixels, which stay in cache.
constexpr std::uint32_t kRowBlock = 256;

class Decoder {
public:
    // With `rows_out`, the rows go there instead of into the picture.
    Decoder(ByteSource& source, InflateBackend backend, DecodedRows* rows_out = nullptr)
        : source_(source), chunks_(source), backend_(backend), rows_out_(rows_out) {}
    Picture Run();
    // Set once Run has succeeded.
    const ImageHeader& Header() const { return *header_; }

private:
    // Reads the chunk's data, keeping its first `keep` bytes, and tests the CRC.
    std::vector<std::uint8_t> ReadSmallChunk(std::size_t keep);
    void OnHeader();
    void OnPalette();
    void OnGamma();
    void OnTransparency();
    void OnImageData();
    // Inflates the current IDAT's data in file order, each fault as it is met; true
    // once the rows are complete, false when the data is used up before that.
    bool InflateChunk(IdatStream& stream, RowDecoder& rows);
    // Reads the next chunk's length and type; an end of file there is unexpected.
    void NextHeader();

    ByteSource& source_;
    ChunkReader chunks_;
    InflateBackend backend_;
    DecodedRows* rows_out_;
    std::optional<ImageHeader> header_;
    // Each gAMA rebuilds the whole table, so only the last one before the data
    // counts: the table is built once, from it, when the data begins. A file of
    // nothing but gAMA chunks then costs no more than reading them.
    std::uint32_t gamma_value_ = 0;  // 0: identity
    std::vector<std::uint8_t> palette_;
    bool has_palette_ = false;
    bool seen_image_data_ = false;
    bool complete_ = false;
    Picture picture_;
};

std::vector<std::uint8_t> Decoder::ReadSmallChunk(std::size_t keep) {
    std::vector<std::uint8_t> data;
    data.reserve(std::min<std::size_t>(keep, chunks_.Length()));
    while (data.size() < keep && chunks_.DataLeft() > 0) {
        const auto block = chunks_.ReadData(keep - data.size());
        data.insert(data.end(), block.begin(), block.end());
    }
    chunks_.FinishChunk();
    return data;
}

void Decoder::NextHeader() {
    switch (chunks_.ReadHeader()) {
        case ChunkReader::HeaderResult::kRead: return;
        case ChunkReader::HeaderResult::kEndOfFile: throw EPngUnexpectedEnd();
        case ChunkReader::HeaderResult::kCutShort: throw EPngInvalidCRC();
    }
}

Picture Decoder::Run() {
    std::uint8_t signature[sizeof kPngSignature];
    if (ReadExact(source_, signature, sizeof signature) < sizeof signature ||
        std::memcmp(signature, kPngSignature, sizeof signature) != 0)
        throw EPNGInvalidFileHeader();

    for (;;) {
        NextHeader();
        const std::uint32_t type = chunks_.Type();
        // The type is met before the data and the CRC, so its faults come first.
        if (!header_ && type != kIHDR) throw EPNGIHDRNotFirst();
        // Skipped by length, unread: one that runs past the end of the file shows
        // as an end where the next chunk should begin.
        if (type == kcHRM || (type == kIDAT && complete_)) {
            chunks_.SkipChunk();
            continue;
        }
        if (IsCritical(type) && type != kIHDR && type != kPLTE && type != kIDAT && type != kIEND)
            throw EPNGUnknownCriticalChunk();
        // Indexed data with no palette is a fault of the type too.
        if (type == kIDAT && header_->colour_type == kIndexed && !has_palette_) throw EPNGInvalidPalette();
        // Other chunks' data counts only after their CRC, so one known to run past
        // the end is cut short at once. IDAT data is inflated as it arrives: its
        // present bytes come first, from a file as from a pipe.
        if (type != kIDAT && !chunks_.FitsInFile()) throw EPngInvalidCRC();

        switch (type) {
            case kIHDR: OnHeader(); break;
            case kPLTE: OnPalette(); break;
            case kIDAT: OnImageData(); break;
            case kgAMA: OnGamma(); break;
            case ktRNS: OnTransparency(); break;
            case kIEND:
                chunks_.FinishChunk();
                if (!seen_image_data_) throw EPNGNoImageData();
                return std::move(picture_);
            default:
                // Every other chunk is read for its CRC only; tIME, tEXt and zTXt
                // carry nothing the picture depends on.
                chunks_.FinishChunk();
                break;
        }
    }
}

void Decoder::OnHeader() {
    const auto data = ReadSmallChunk(kImageHeaderSize);
    if (header_) return;  // a second IHDR is tested for its CRC only
    header_ = ParseImageHeader(data);
}

void Decoder::OnPalette() {
    const std::uint32_t length = chunks_.Length();
    auto data = ReadSmallChunk(kMaxPaletteBytes);
    if (length % 3 != 0 || length > kMaxPaletteBytes) throw EPNGInvalidPalette();
    // Entries matter only to indexed colour, and only before its rows are decoded.
    if (!seen_image_data_) {
        palette_ = std::move(data);
        has_palette_ = true;
    }
}

void Decoder::OnGamma() {
    const auto data = ReadSmallChunk(4);
    // Data of another length counts as the value 1.
    const std::uint32_t g = chunks_.Length() == 4 ? ReadBe32(data.data()) : 1;
    // 0 leaves the table as it is; after the data nothing depends on it.
    if (g != 0 && !seen_image_data_) gamma_value_ = g;
}

void Decoder::OnTransparency() {
    const std::uint32_t length = chunks_.Length();
    const auto data = ReadSmallChunk(6);
    if (length > kMaxTransparencyBytes) throw EPNGInvalidPalette();
    // Truecolour without alpha only: the low byte of each 16-bit value, not
    // passed through gamma. The mark changes no pixel.
    if (header_->colour_type == kTruecolour && data.size() >= 6) {
        picture_.Transparent = true;
        picture_.TransparentColor = MakeColour(data[1], data[3], data[5]);
    }
}

void Decoder::OnImageData() {
    const ImageHeader& header = *header_;
    seen_image_data_ = true;

    const int columns = static_cast<int>(std::min<std::uint32_t>(header.width, kLineColumns));
    // Adam7's passes fill every row only in the last one, so only rows not
    // interlaced are handed on as they come, from a block of them used again and again.
    const bool in_blocks = rows_out_ != nullptr && !header.interlaced;
    const std::uint32_t height = in_blocks ? std::min(header.height, kRowBlock) : header.height;
    // The passes write every pixel before the picture is handed out.
    Picture picture(columns, static_cast<int>(height), Picture::Unfilled{});
    picture.Transparent = picture_.Transparent;
    picture.TransparentColor = picture_.TransparentColor;
    picture_ = std::move(picture);

    IdatStream stream(backend_);
    GammaTable gamma = IdentityGamma();
    if (gamma_value_ != 0) ApplyGamma(gamma_value_, gamma);
    if (rows_out_ != nullptr) rows_out_->Begin(header);
    RowDecoder rows(header, gamma, palette_, picture_, in_blocks ? rows_out_ : nullptr);
    while (!InflateChunk(stream, rows)) {
        // The chunk's data is used up with rows still missing: its CRC, then the next.
        chunks_.FinishChunk();
        NextHeader();
        if (chunks_.Type() != kIDAT) throw EPNGMissingMultipleIDAT();
    }
    // Whatever follows the last row in this chunk is read for the CRC only.
    chunks_.FinishChunk();
    complete_ = true;
    if (rows_out_ == nullptr || in_blocks) return;
    for (std::uint32_t first = 0; first < header.height; first += kRowBlock)
        rows_out_->Rows(picture_.ScanLine(static_cast<int>(first)),
                        static_cast<int>(std::min(kRowBlock, header.height - first)));
    picture_ = Picture();
}

bool Decoder::InflateChunk(IdatStream& stream, RowDecoder& rows) {
    while (chunks_.DataLeft() > 0) {
        // The file ending here cuts the chunk short.
        const auto block = chunks_.ReadData(kIdatBlock);
        // A byte after the stream's end, rows still missing: they can never come.
        if (stream.Ended()) throw EPNGMissingMultipleIDAT();
        // No more room than the rows need: past the last row nothing is inflated,
        // only what inflate reads on without writing, such as the checksum.
        const std::size_t used = stream.Inflate(block, rows.BytesLeft(), rows);
        if (rows.Complete()) {
            if (stream.Ended() || used < block.size()) return true;
        } else if (used < block.size()) {
            throw EPNGMissingMultipleIDAT();
        }
    }
    return rows.Complete();
}

}  // namespace

void DecodePngRows(ByteSource& source, DecodedRows& rows, InflateBackend backend) {
    Decoder decoder(source, backend, &rows);
    decoder.Run();
}

Picture DecodePng(ByteSource& source, ImageHeader* header) {
    return DecodePng(source, DefaultInflateBackend(), header);
}

Picture DecodePng(ByteSource& source, InflateBackend backend, ImageHeader* header) {
    Decoder decoder(source, backend);
    Picture picture = decoder.Run();
    if (header) *header = decoder.Header();
    return picture;
}

}  // namespace vantile
