#include "line_text.h"

#include <charconv>

namespace vantile {

namespace {

// "-9223372036854775808" is the longest text.
constexpr std::size_t kMaxLineText = 20;

}  // namespace

std::string LineText(LineCode code) {
    char buffer[kMaxLineText];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, code);
    return std::string(buffer, result.ptr);
}

std::string LineHex(LineCode code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(16, '0');
    auto bits = static_cast<std::uint64_t>(code);
    for (int i = 15; i >= 0; --i, bits >>= 4) text[i] = kHex[bits & 15];
    return text;
}

std::string LinesText(const std::vector<LineCode>& codes) {
    std::string text(codes.size() * (kMaxLineText + 1), '\0');
    char* out = text.data();
    for (const LineCode code : codes) {
        out = std::to_chars(out, out + kMaxLineText, code).ptr;
        *out++ = '\n';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

}  // namespace vantile
