// The text forms of line codes: one formatter for the window's pane and the command.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stages.h"

namespace vantile {

// Signed decimal, "-" before a negative value, no padding: "-1", "0", "81985529216486895".
std::string LineText(LineCode code);

// The 16 upper-case hex digits of the code: "FEDCBA9876543210".
std::string LineHex(LineCode code);

// Every code's decimal text followed by a line break, the last one included.
std::string LinesText(const std::vector<LineCode>& codes);

// Appends LinesText of `codes` to `text`.
void AppendLinesText(std::string& text, std::span<const LineCode> codes);

// Every code's 16 hex digits followed by a line break.
std::string LinesHex(const std::vector<LineCode>& codes);

// Appends LinesHex of `codes` to `text`.
void AppendLinesHex(std::string& text, std::span<const LineCode> codes);

// What a C file of arrays starts with, once, before the first AppendCArray; on AVR
// it brings in PROGMEM.
inline constexpr std::string_view kCArrayPreamble =
    "#include <stdint.h>\n"
    "#if defined(__AVR__)\n"
    "#include <avr/pgmspace.h>\n"
    "#endif\n";

// Appends a blank line, a comment and the definition `const int64_t name[n] = {...};`
// of the codes, in flash (PROGMEM) on AVR, where RAM is far too small for them. It
// compiles as C99 and C++11 for every value; `name` must be a C identifier
// (CIdentifier makes one) and `codes` not empty.
void AppendCArray(std::string& text, std::span<const LineCode> codes, std::string_view name);

// AppendCArray in pieces, for codes that come a block at a time: its text up to
// the first initializer, for `rows` codes, then AppendCInitializers of each block,
// then kCArrayEnd.
void AppendCArrayStart(std::string& text, std::size_t rows, std::string_view name);
inline constexpr std::string_view kCArrayEnd = "};\n";

// Appends the codes as C initializers, "    value,\n" each, valid C99 and C++11 for
// every value.
void AppendCInitializers(std::string& text, std::span<const LineCode> codes);

// A whole C source: the preamble and one array.
std::string LinesCArray(const std::vector<LineCode>& codes, std::string_view name);

// A C identifier made from a file name: the last path component without its
// extension, each run of bytes other than letters and digits made one "_", and
// "vantile" put in front of one that would start with "_" or a digit or be a
// keyword; "vantile_lines" for an empty one.
std::string CIdentifier(std::string_view file_name);

}  // namespace vantile
