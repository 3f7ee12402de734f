// The header that `--format arduino` writes for the Vantile Arduino library.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pipeline/stages.h"

namespace vantile::cli {

// One AVR object holds at most 32,767 bytes: 4,095 codes of 8 bytes.
inline constexpr std::size_t kArduinoBlockRows = 4095;

// Appends the header of the lines `name`: the codes in blocks of at most
// kArduinoBlockRows (in flash on AVR), their count, and the block addresses that
// the library's vantile_code reads row N with, also past 64 KiB of flash. Several
// such headers can follow each other in one file. `name` must be a C identifier and
// `codes` not empty.
void AppendArduinoHeader(std::string& text, std::span<const LineCode> codes, std::string_view name);

// AppendArduinoHeader in pieces, for codes that come a block at a time: Start,
// Codes for each block in turn, then End once all `rows` have come.
class ArduinoHeaderWriter {
public:
    ArduinoHeaderWriter(std::string_view name, std::size_t rows) : name_(name), rows_(rows) {}
    void Start(std::string& text) const;
    void Codes(std::string& text, std::span<const LineCode> codes);
    void End(std::string& text) const;

private:
    std::string name_;
    std::size_t rows_;
    std::size_t done_ = 0;  // codes taken so far
};

}  // namespace vantile::cli
