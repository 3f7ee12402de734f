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
    const std::string n(name);
    const std::size_t blocks = (codes.size() + kArduinoBlockRows - 1) / kArduinoBlockRows;
    text += "// Line codes for the Vantile library, one per pixel row, top row first, made by\n"
            "// vantile-lines --format arduino. Row r is vantile_code(" + n + ", r), r below vantile_rows(" + n + ").\n"
            "#ifndef VANTILE_LINES_" + n + "_H\n"
            "#define VANTILE_LINES_" + n + "_H\n\n";
    text += kPlatform;
    text += "\n// The first lines included are the ones the examples play.\n"
            "#ifndef VANTILE_LINES\n"
            "#define VANTILE_LINES " + n + "\n"
            "#endif\n\n"
            "#define " + n + "_rows " + std::to_string(codes.size()) + "UL\n"
            "#define " + n + "_block_rows " + std::to_string(kArduinoBlockRows) + "U\n";
    for (std::size_t b = 0; b < blocks; ++b) {
        const auto block = codes.subspan(b * kArduinoBlockRows, std::min(kArduinoBlockRows, codes.size() - b * kArduinoBlockRows));
        text += "\nstatic const int64_t " + n + "_" + std::to_string(b) + "[" + std::to_string(block.size()) +
                "] VANTILE_FLASH = {\n";
        AppendCInitializers(text, block);
        text += "};\n";
    }
    // pgm_get_far_address wants the object itself, so each block has its case.
    text += "\n// Where block b of " + n + " starts, for vantile_code.\n"
            "static inline VANTILE_BLOCK_TYPE " + n + "_block(uint16_t b) {\n"
            "    switch (b) {\n";
    for (std::size_t b = 1; b < blocks; ++b)
        text += "    case " + std::to_string(b) + ": return VANTILE_BLOCK_ADDRESS(" + n + "_" + std::to_string(b) + ");\n";
    text += "    default: return VANTILE_BLOCK_ADDRESS(" + n + "_0);\n"
            "    }\n"
            "}\n\n"
            "#endif\n";
}

}  // namespace vantile::cli
