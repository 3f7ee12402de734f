// Writes the Vantile library's VantilePalette.h from colour/'s palette, so that the
// board shows the colours the window shows.
#include <cstdio>

#include "colour/palette.h"

int main() {
    std::printf(
        "// The 16 palette colours of the line codes, as red, green, blue; index order is part\n"
        "// of every code. Made from Vantile's own palette when the library is built.\n"
        "#ifndef VANTILE_PALETTE_H\n"
        "#define VANTILE_PALETTE_H\n\n"
        "#include <stdint.h>\n"
        "#if defined(__AVR__)\n"
        "#include <avr/pgmspace.h>\n"
        "#endif\n\n"
        "static const uint8_t vantile_palette[16][3]\n"
        "#if defined(__AVR__)\n"
        "    PROGMEM\n"
        "#endif\n"
        "    = {\n");
    for (int i = 0; i < vantile::kPaletteSize; ++i) {
        const vantile::Rgb c = vantile::kPalette[i];
        std::printf("    {%d, %d, %d},  /* %d */\n", c.red, c.green, c.blue, i);
    }
    std::printf("};\n\n#endif\n");
    return std::ferror(stdout) ? 1 : 0;
}
