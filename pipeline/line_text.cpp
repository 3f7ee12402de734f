#include "line_text.h"

#include <algorithm>
#include <iterator>
#include <charconv>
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
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, code);
    return std::string(buffer, result.ptr);
}

std::string LineHex(LineCode code) {
    std::string text(16, '0');
    WriteHex(text.data(), code);
    return text;
}

void AppendLinesText(std::string& text, std::span<const LineCode> codes) {
    AppendInPlace(text, codes.size() * (kMaxLineText + 1), [&](char* out) {
        for (const LineCode code : codes) {
            out = std::to_chars(out, out + kMaxLineText, code).ptr;
            *out++ = '\n';
        }
        return out;
    });
}

std::string LinesText(const std::vector<LineCode>& codes) {
    std::string text;
    AppendLinesText(text, codes);
    return text;
}

void AppendLinesHex(std::string& text, std::span<const LineCode> codes) {
    AppendInPlace(text, codes.size() * 17, [&](char* out) {
        for (const LineCode code : codes) {
            out = WriteHex(out, code);
            *out++ = '\n';
        }
        return out;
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
    AppendInPlace(text, codes.size() * (4 + kSmallest.size() + 2), [&](char* out) {
        for (const LineCode code : codes) {
            out = std::copy_n("    ", 4, out);
            if (code == std::numeric_limits<LineCode>::min())
                out = std::copy(kSmallest.begin(), kSmallest.end(), out);
            else
                out = std::to_chars(out, out + kMaxLineText, code).ptr;
            *out++ = ',';
            *out++ = '\n';
        }
        return out;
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
