/*
 * Writes a C header of line codes as text, for an Arduino sketch to include. Start puts out the
 * guard, the flash macros and the row counts, Codes the arrays, and End the function that gives a
 * block's address. They must run in that order, and the codes given to Codes must add up to the
 * row count from the constructor, since the array sizes are printed from that count before the
 * codes come. AppendArduinoHeader does all this for codes held at once.
 */
#include "arduino_header.h"

#include <algorithm>

#include "pipeline/line_text.h"

namespace vantile::cli {

namespace {

// Shared by every header and by Vantile.h, which defines them with the same text: a
// macro redefined the same way is allowed, so any order of includes works.
constexpr std::string_view kPlatform =
    "#include <stdint.h>\n"
    "#if defined(__AVR__)\n"
    "#include <avr/pgmspace.h>\n"
    "#endif\n"
    "\n"
    "// On AVR the codes are in flash after the code, so that a picture past 64 KiB leaves the\n"
    "// core's own tables in the first 64 KiB; boards with more flash read them far.\n"
    "#if defined(__AVR__)\n"
    "#define VANTILE_FLASH __attribute__((__section__(\".text.vantile_lines\")))\n"
    "#else\n"
    "#define VANTILE_FLASH\n"
    "#endif\n"
    "#if defined(__AVR__) && defined(RAMPZ)\n"
    "#define VANTILE_BLOCK_TYPE uint32_t\n"
    "#define VANTILE_BLOCK_ADDRESS(block) pgm_get_far_address(block)\n"
    "#elif defined(__AVR__)\n"
    "#define VANTILE_BLOCK_TYPE uint16_t\n"
    "#define VANTILE_BLOCK_ADDRESS(block) ((uint16_t)(block))\n"
    "#else\n"
    "#define VANTILE_BLOCK_TYPE const int64_t*\n"
    "#define VANTILE_BLOCK_ADDRESS(block) (block)\n"
    "#endif\n";

}  // namespace

void AppendArduinoHeader(std::string& text, std::span<const LineCode> codes, std::string_view name) {
    ArduinoHeaderWriter writer(name, codes.size());
    writer.Start(text);
    writer.Codes(text, codes);
    writer.End(text);
}

void ArduinoHeaderWriter::Start(std::string& text) const {
    const std::string& n = name_;
    text += "// Line codes for the Vantile library, one per pixel row, top row first, made by\n"
            "// vantile-lines --format arduino. Row r is vantile_code(" + n + ", r), r below vantile_rows(" + n + ").\n"
            "#ifndef VANTILE_LINES_" + n + "_H\n"
            "#define VANTILE_LINES_" + n + "_H\n\n";
    text += kPlatform;
    text += "\n// The first lines included are the ones the examples play.\n"
            "#ifndef VANTILE_LINES\n"
            "#define VANTILE_LINES " + n + "\n"
            "#endif\n\n"
            "#define " + n + "_rows " + std::to_string(rows_) + "UL\n"
            "#define " + n + "_block_rows " + std::to_string(kArduinoBlockRows) + "U\n";
}

void ArduinoHeaderWriter::Codes(std::string& text, std::span<const LineCode> codes) {
    while (!codes.empty()) {
        const std::size_t in_block = done_ % kArduinoBlockRows;
        // A new array opens at each multiple of 4095. With 5000 rows, block 0 is printed with size
        // 4095 and block 1 with min(4095, 5000 - 4095) = 905.
        if (in_block == 0) {
            const std::size_t size = std::min(kArduinoBlockRows, rows_ - done_);
            text += "\nstatic const int64_t " + name_ + "_" + std::to_string(done_ / kArduinoBlockRows) + "[" +
                    std::to_string(size) + "] VANTILE_FLASH = {\n";
        }
        // The input may cross a block's end. With 4000 codes done and 100 more given, 95 fill
        // block 0 and the loop comes round with 5 for block 1.
        const std::size_t take = std::min(codes.size(), kArduinoBlockRows - in_block);
        AppendCInitializers(text, codes.first(take));
        codes = codes.subspan(take);
        done_ += take;
        // The last block is closed by the row count, as it need not be full.
        if (done_ % kArduinoBlockRows == 0 || done_ == rows_) text += "};\n";
    }
}

void ArduinoHeaderWriter::End(std::string& text) const {
    const std::string& n = name_;
    // Rounded up: 5000 rows give 9094 / 4095 = 2 blocks.
    const std::size_t blocks = (rows_ + kArduinoBlockRows - 1) / kArduinoBlockRows;
    // pgm_get_far_address wants the object itself, so each block has its case.
    text += "\n// Where block b of " + n + " starts, for vantile_code.\n"
            "static inline VANTILE_BLOCK_TYPE " + n + "_block(uint16_t b) {\n"
            "    switch (b) {\n";
    for (std::size_t b = 1; b < blocks; ++b)
        text += "    case " + std::to_string(b) + ": return VANTILE_BLOCK_ADDRESS(" + n + "_" + std::to_string(b) + ");\n";
    // Block 0 is the default, so a b out of range still gets an address, and a picture of one
    // block needs no case.
    text += "    default: return VANTILE_BLOCK_ADDRESS(" + n + "_0);\n"
            "    }\n"
            "}\n\n"
            "#endif\n";
}

}  // namespace vantile::cli
