#include "line_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>

namespace vantile {

namespace {

// "-9223372036854775808" is the longest text.
constexpr std::size_t kMaxLineText = 20;
constexpr char kHexDigits[] = "0123456789ABCDEF";

char* WriteHex(char* out, LineCode code) {
    auto bits = static_cast<std::uint64_t>(code);
    for (int i = 15; i >= 0; --i, bits >>= 4) out[i] = kHexDigits[bits & 15];
    return out + 16;
}

// "00" to "99": decimal digits two at a time.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

char* WritePair(char* out, std::uint32_t v) {
    std::memcpy(out, &kDigitPairs[2 * v], 2);
    return out + 2;
}

// The 8 digits of v < 10^8, leading zeros included: two halves of 4 digits, each
// two pairs, with no chain of divisions from the first digit to the last.
char* WriteEight(char* out, std::uint32_t v) {
    const std::uint32_t high = v / 10000, low = v % 10000;
    WritePair(out, high / 100);
    WritePair(out + 2, high % 100);
    WritePair(out + 4, low / 100);
    WritePair(out + 6, low % 100);
    return out + 8;
}

// The digits of v < 10^8, no leading zero.
char* WriteUpToEight(char* out, std::uint32_t v) {
    if (v >= 10000) {
        const std::uint32_t high = v / 10000, low = v % 10000;
        out = WriteUpToEight(out, high);
        out = WritePair(out, low / 100);
        return WritePair(out, low % 100);
    }
    if (v >= 100) {
        out = v >= 1000 ? WritePair(out, v / 100) : (*out = static_cast<char>('0' + v / 100), out + 1);
        return WritePair(out, v % 100);
    }
    if (v >= 10) return WritePair(out, v);
    *out = static_cast<char>('0' + v);
    return out + 1;
}

// LineText's digits: the same text as std::to_chars, the long values made from
// pieces of 8 digits.
char* WriteDecimal(char* out, LineCode code) {
    auto magnitude = static_cast<std::uint64_t>(code);
    if (code < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;  // the smallest value too: 2^63 as unsigned
    }
    constexpr std::uint64_t kEight = 100000000;
    if (magnitude < kEight) return WriteUpToEight(out, static_cast<std::uint32_t>(magnitude));
    const auto low = static_cast<std::uint32_t>(magnitude % kEight);
    const std::uint64_t rest = magnitude / kEight;
    if (rest < kEight) {
        out = WriteUpToEight(out, static_cast<std::uint32_t>(rest));
    } else {
        out = WriteUpToEight(out, static_cast<std::uint32_t>(rest / kEight));
        out = WriteEight(out, static_cast<std::uint32_t>(rest % kEight));
    }
    return WriteEight(out, low);
}

// Copies the `size` bytes at `from` (2 to 32) to `out`, which lies past their end:
// two pieces of a fixed size that overlap, not a call.
template <std::size_t kPiece>
char* CopyPieces(char* out, const char* from, std::size_t size) {
    char head[kPiece], tail[kPiece];
    std::memcpy(head, from, kPiece);
    std::memcpy(tail, from + size - kPiece, kPiece);
    std::memcpy(out, head, kPiece);
    std::memcpy(out + size - kPiece, tail, kPiece);
    return out + size;
}

char* CopyLine(char* out, const char* from, std::size_t size) {
    if (size >= 16) return CopyPieces<16>(out, from, size);
    if (size >= 8) return CopyPieces<8>(out, from, size);
    if (size >= 4) return CopyPieces<4>(out, from, size);
    return CopyPieces<2>(out, from, size);
}

// Writes each code's line with `line`, except that a code the same as the one
// before gets a copy of its line: most pictures repeat rows, so most codes repeat.
template <typename Line>
char* WriteLines(char* out, std::span<const LineCode> codes, Line line) {
    const char* last = nullptr;
    std::size_t last_size = 0;
    LineCode last_code = 0;
    for (const LineCode code : codes) {
        if (last != nullptr && code == last_code) {
            out = CopyLine(out, last, last_size);
            continue;
        }
        last = out;
        out = line(out, code);
        last_size = static_cast<std::size_t>(out - last);
        last_code = code;
    }
    return out;
}

// Grows `text` by `most` bytes, lets `write` fill them from the old end, and
// trims what it left unused: one buffer for all lines.
template <typename Write>
void AppendInPlace(std::string& text, std::size_t most, Write write) {
    const std::size_t start = text.size();
    text.resize(start + most);
    char* const end = write(text.data() + start);
    text.resize(static_cast<std::size_t>(end - text.data()));
}

bool IsIdentifierByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The arrays compile as C and as C++, so neither language's keywords will do.
bool IsKeyword(std::string_view word) {
    static constexpr std::string_view kKeywords[] = {
        "_Alignas", "_Alignof", "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary", "_Noreturn",
        "_Static_assert", "_Thread_local", "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand",
        "bitor", "bool", "break", "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class",
        "co_await", "co_return", "co_yield", "compl", "concept", "const", "const_cast", "consteval",
        "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
        "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend",
        "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
        "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
        "volatile", "wchar_t", "while", "xor", "xor_eq"};
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

}  // namespace

std::string LineText(LineCode code) {
    char buffer[kMaxLineText];
    return std::string(buffer, WriteDecimal(buffer, code));
}

std::string LineHex(LineCode code) {
    std::string text(16, '0');
    WriteHex(text.data(), code);
    return text;
}

void AppendLinesText(std::string& text, std::span<const LineCode> codes) {
    AppendInPlace(text, codes.size() * (kMaxLineText + 1), [&](char* out) {
        return WriteLines(out, codes, [](char* line, LineCode code) {
            line = WriteDecimal(line, code);
            *line++ = '\n';
            return line;
        });
    });
}

std::string LinesText(const std::vector<LineCode>& codes) {
    std::string text;
    AppendLinesText(text, codes);
    return text;
}

void AppendLinesHex(std::string& text, std::span<const LineCode> codes) {
    AppendInPlace(text, codes.size() * 17, [&](char* out) {
        return WriteLines(out, codes, [](char* line, LineCode code) {
            line = WriteHex(line, code);
            *line++ = '\n';
            return line;
        });
    });
}

std::string LinesHex(const std::vector<LineCode>& codes) {
    std::string text;
    AppendLinesHex(text, codes);
    return text;
}

void AppendCArray(std::string& text, std::span<const LineCode> codes, std::string_view name) {
    AppendCArrayStart(text, codes.size(), name);
    AppendCInitializers(text, codes);
    text += kCArrayEnd;
}

void AppendCArrayStart(std::string& text, std::size_t rows, std::string_view name) {
    text += "\n// One code per pixel row, top row first; on AVR in flash, read with memcpy_P.\nconst int64_t ";
    text += name;
    text += '[';
    text += std::to_string(rows);
    text += "]\n#if defined(__AVR__)\n    PROGMEM\n#endif\n    = {\n";
}

void AppendCInitializers(std::string& text, std::span<const LineCode> codes) {
    // The smallest value has no literal of its own: its digits alone overflow a
    // signed 64-bit type before the minus applies.
    static constexpr std::string_view kSmallest = "(-9223372036854775807 - 1)";
    static_assert(kSmallest.size() > kMaxLineText);
    static_assert(4 + kSmallest.size() + 2 <= 32, "CopyLine copies up to 32 bytes");
    AppendInPlace(text, codes.size() * (4 + kSmallest.size() + 2), [&](char* out) {
        return WriteLines(out, codes, [](char* line, LineCode code) {
            line = std::copy_n("    ", 4, line);
            if (code == std::numeric_limits<LineCode>::min())
                line = std::copy(kSmallest.begin(), kSmallest.end(), line);
            else
                line = WriteDecimal(line, code);
            *line++ = ',';
            *line++ = '\n';
            return line;
        });
    });
}

std::string LinesCArray(const std::vector<LineCode>& codes, std::string_view name) {
    std::string text(kCArrayPreamble);
    AppendCArray(text, codes, name);
    return text;
}

std::string CIdentifier(std::string_view file_name) {
    std::string_view stem = file_name.substr(file_name.find_last_of('/') + 1);
    if (const auto dot = stem.rfind('.'); dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
    std::string name;
    // One "_" for each run: C++ keeps every name holding "__" for itself.
    for (const char c : stem) {
        const char out = IsIdentifierByte(c) ? c : '_';
        if (out != '_' || name.empty() || name.back() != '_') name += out;
    }
    if (name.empty()) return "vantile_lines";
    if (name.front() == '_') return "vantile" + name;
    if ( (name.front() >= '0' && name.front() <= '9') || IsKeyword(name)) return "vantile_" + name;
    return name;
}

}  // namespace vantile
