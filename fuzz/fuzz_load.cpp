// libFuzzer target: any bytes through the in-memory load must end in a picture
// of the promised shape or in one of our failures, never a crash or a hang.
// Each input is loaded twice: as given, and with every chunk's CRC made right,
// so that mutations reach the header rules, inflate and the rows instead of
// stopping at the first CRC test.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "failures.h"
#include "load_picture.h"
#include "picture.h"

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The input with the CRC of every chunk that lies whole in it recomputed.
std::vector<std::uint8_t> WithRightCrcs(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    std::size_t at = 8;
    while (at + 8 <= file.size()) {
        const std::uint64_t length = Be32(&file[at]);
        if (at + 12 + length > file.size()) break;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, &file[at + 4], static_cast<uInt>(length + 4)));
        const std::size_t end = at + 8 + static_cast<std::size_t>(length);
        for (int i = 0; i < 4; ++i) file[end + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at = end + 4;
    }
    return file;
}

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
        for (int status : {Z_NEED_DICT, Z_STREAM_ERROR, Z_DATA_ERROR, Z_MEM_ERROR, Z_BUF_ERROR})
            add(vantile::EPNGZLIBError(vantile::ZlibStatusText(status)));
        return texts;
    }();
    for (const std::string& text : known)
        if (message == text) return true;
    return false;
}

void LoadOnce(std::span<const std::uint8_t> bytes) {
    try {
        const vantile::Picture picture = vantile::LoadSourcePictureFromMemory(bytes);
        if (picture.Width() != vantile::kLineColumns || picture.Height() < 1 || picture.Height() > 65535)
            __builtin_trap();
    } catch (const vantile::Exception& failure) {
        if (!KnownMessage(failure.Message())) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadOnce(std::span(data, size));
    const std::vector<std::uint8_t> repaired = WithRightCrcs(data, size);
    if (size > 8 && std::memcmp(repaired.data(), data, size) != 0) LoadOnce(repaired);
    return 0;
}
