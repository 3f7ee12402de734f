// The Arduino library's headers and the command's --format arduino on the host: they
// compile as pedantic C99 and C++11, and a program built from them reads back every code,
// LED colour and palette entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "colour/palette.h"
#include "cli_run.h"
#include "library_pictures.h"

using namespace clitest;
using namespace vantile;

namespace {

// Prints the palette ("P index RRGGBB"), then each row of VANTILE_LINES: its code in hex
// and its 16 LEDs' colours.
constexpr char kReader[] = R"(#include <stdio.h>
int main(void) {
    unsigned long row;
    unsigned i;
    for (i = 0; i < 16; ++i) {
        const vantile_rgb c = vantile_palette_rgb((uint8_t)i);
        printf("P %u %02X%02X%02X\n", i, c.red, c.green, c.blue);
    }
    for (row = 0; row < vantile_rows(VANTILE_LINES); ++row) {
        const int64_t code = vantile_code(VANTILE_LINES, row);
        uint8_t led;
        printf("%016llX", (unsigned long long)code);
        for (led = 0; led < VANTILE_LEDS; ++led) {
            const vantile_rgb c = vantile_palette_rgb(vantile_led_index(code, led));
            printf(" %02X%02X%02X", c.red, c.green, c.blue);
        }
        printf("\n");
    }
    return 0;
}
)";

struct Language {
    const char* name;
    std::string compiler;  // with its flags
    const char* includes;  // in the order the program takes them; LINES is lines.h
};

// 5,000 rows re-mapped (two blocks, the second one's first row at 4,095), then a second
// picture in the same header, which does not take VANTILE_LINES.
TEST(ArduinoLibrary, ReadsEveryRowOnTheHost) {
    const std::string file = RandomPicture("tall.png", 5000, 40, 2);
    const std::string other = RandomPicture("other.png", 3, 16, 9);
    const Outcome header = RunCommand("--format arduino --remap-file /dev/null " + Quoted(file) + " " + Quoted(other));
    ASSERT_EQ(header.status, 0) << header.err;
    const std::string tall = "vantile_cli_" + std::to_string(::getpid()) + "_tall";
    EXPECT_NE(header.out.find("static const int64_t " + tall + "_1[905] VANTILE_FLASH = {\n"), std::string::npos);
    EXPECT_NE(header.out.find("#define " + tall + "_rows 5000UL\n"), std::string::npos);
    const std::string lines_h = WriteText("lines.h", header.out);
    const Outcome hex = RunCommand("--format hex " + Quoted(file));
    const auto rows = MappedRows(file, {});

    std::string expected;
    char text[16];
    for (int i = 0; i < kPaletteSize; ++i) {
        std::snprintf(text, sizeof text, "P %d %02X%02X%02X\n", i, kPalette[i].red, kPalette[i].green, kPalette[i].blue);
        expected += text;
    }
    std::istringstream codes(hex.out);
    std::string code;
    for (const auto& row : rows) {
        std::getline(codes, code);
        expected += code;
        for (const TColor c : row) {
            std::snprintf(text, sizeof text, " %06X", c);
            expected += text;
        }
        expected += '\n';
    }

    const std::string warnings = " -pedantic-errors -Wall -Wextra -Werror -I" + Quoted(std::string(VANTILE_ARDUINO_LIBRARY) + "/src");
    const Language languages[] = {
        {"C99, lines first", Quoted(C_COMPILER) + " -std=c99 -x c" + warnings, "#include \"LINES\"\n#include <Vantile.h>\n"},
        {"C++11, library first", Quoted(CXX_COMPILER) + " -std=c++11 -x c++" + warnings, "#include <Vantile.h>\n#include \"LINES\"\n"},
    };
    for (const Language& language : languages) {
        std::string includes = language.includes;
        includes.replace(includes.find("LINES"), 5, lines_h);
        const std::string source = WriteText("reader.c", includes + kReader);
        const std::string program = TempPath("reader");
        const Outcome built = RunScript(language.compiler + " -o " + Quoted(program) + " " + Quoted(source));
        ASSERT_EQ(built.status, 0) << language.name << "\n" << built.out << built.err;
        const Outcome run = RunScript(Quoted(program));
        EXPECT_EQ(run.status, 0) << language.name;
        EXPECT_TRUE(run.out == expected) << language.name << ": the first difference at byte "
                                         << std::mismatch(run.out.begin(), run.out.end(), expected.begin(), expected.end()).first -
                                                run.out.begin();
    }
}

// LED 0 is the most significant hex digit; the palette wraps modulo 16. A table of codes
// through the library, compiled as C.
TEST(ArduinoLibrary, LedIndexesAndPaletteWrap) {
    const std::string source = WriteText("indexes.c", R"(#include <Vantile.h>
#include <stdio.h>
int main(void) {
    const int64_t codes[] = {(int64_t)0x0123456789ABCDEFull, (int64_t)0xFEDCBA9876543210ull, -1, 0};
    unsigned c, led;
    for (c = 0; c < 4; ++c) {
        for (led = 0; led < 16; ++led) printf("%X", vantile_led_index(codes[c], (uint8_t)led));
        printf("\n");
    }
    printf("%d %d\n", vantile_palette_rgb(16).red, vantile_palette_rgb(31).blue);
    return 0;
}
)");
    const std::string program = TempPath("indexes");
    const Outcome built = RunScript(Quoted(C_COMPILER) + " -std=c99 -pedantic-errors -Wall -Wextra -Werror -I" +
                                    Quoted(std::string(VANTILE_ARDUINO_LIBRARY) + "/src") + " -o " + Quoted(program) + " " + Quoted(source));
    ASSERT_EQ(built.status, 0) << built.err;
    const Outcome run = RunScript(Quoted(program));
    // Index 16 is 0 (white, red 255), 31 is 15 (near black, blue 32).
    EXPECT_EQ(run.out, "0123456789ABCDEF\nFEDCBA9876543210\nFFFFFFFFFFFFFFFF\n0000000000000000\n255 32\n");
}

// A --name that is not a C identifier is a usage error, as for --format c; --output
// applies.
TEST(ArduinoLibrary, NameMustBeACIdentifier) {
    const std::string file = Quoted(RandomPicture("named.png", 2, 4, 1));
    for (const char* name : {"9lives", "my-lines", "a b", "int"}) {
        const Outcome run = RunCommand("--format arduino --name " + Quoted(name) + " " + file);
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  std::string("vantile-lines: --name must be a C identifier, got '") + name + "'");
    }
    const Outcome named = RunCommand("--format arduino --name strip " + file);
    EXPECT_NE(named.out.find("#define VANTILE_LINES strip\n"), std::string::npos);
    // --output writes the same header.
    const std::string output = TempPath("strip.h");
    EXPECT_EQ(RunCommand("--format arduino --name strip --output " + Quoted(output) + " " + file).status, 0);
    EXPECT_EQ(Slurp(output), named.out);
}

}  // namespace
