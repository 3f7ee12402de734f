// vantile-lines end to end: the built command run on files, its stdout, stderr and exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "pipeline/failures.h"
#include "tests/support/hostile_files.h"
#include "tests/support/png_writer.h"
#include "cli_run.h"

using namespace pngtest;
using namespace clitest;

namespace {

// Usage errors are compared with this text byte for byte, after their reason line, and --help has
// to begin with it, so a new or renamed option in the command needs the same change here.
const std::string kUsage =
    "Usage: vantile-lines [--colours] [--remap-file FILE]... [--remap HEX=INDEX]... "
    "[--format decimal|hex|c|json|arduino|png|spin] [--size PX] [--hub F] [--name NAME] [--output FILE] FILE|-...\n";

TEST(Cli, PrintsTheLinesAsThePaneHoldsThem) {
    const std::string file = TwoRowFile();
    const Outcome run = RunCommand(Quoted(file));
    EXPECT_EQ(run.status, 0);
    // Each line is one row's sixteen 4-bit codes read as a signed 64-bit number. EEEEEEEE00000000
    // has its top bit set and so prints as negative, and sixteen codes of 15 are all ones, which
    // is -1.
    EXPECT_EQ(run.out, "-1229782942255939584\n-1\n");
    EXPECT_EQ(run.err, "");
    // Standard input gives the same bytes.
    const Outcome piped = RunCommand("-", file);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out, run.out);
}

TEST(Cli, ColoursRemapsAndFormats) {
    const std::string file = Quoted(TwoRowFile());
    struct Case {
        std::string args, out;
    };
    // The file's first row is eight codes of 14 and eight of 0, its second sixteen of 15.
    // Remapping FFFFFF to 3 turns the low half from 00000000 into 33333333, which adds 858993459
    // to the first number and leaves the second row at -1.
    const std::vector<Case> cases = {
        {"--colours " + file, "0000FF - 14\nFFFFFF - 0\n000000 - 15\n"},
        {"--remap FFFFFF=3 " + file, "-1229782941396946125\n-1\n"},
        // Applied in order, lower-case hex accepted; the colour list shows the result.
        {"--remap ffffff=3 --remap=FFFFFF=2 --colours " + file, "0000FF - 14\nFFFFFF - 2\n000000 - 15\n"},
        {"--format hex " + file, "EEEEEEEE00000000\nFFFFFFFFFFFFFFFF\n"},
        {"--format=hex --remap 000000=0 " + file, "EEEEEEEE00000000\n0000000000000000\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand(c.args);
        EXPECT_EQ(run.status, 0) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_EQ(run.err, "") << c.args;
    }
}

// The C array compiles as C and as C++ with every value, the smallest included.
// Read from standard input, it has the name vantile_lines.
TEST(Cli, CArrayCompilesForExtremeValues) {
    // Column 0 and the rest of each row in their own grey, so remaps set every nibble.
    const std::string file = WriteFile("extremes.png", MakePng(RgbImage(16, 2, [](std::uint32_t x, std::uint32_t y) {
        // The factor is 1 and 2 in row 0, 3 and 4 in row 1, which gives the greys 101010, 202020,
        // 303030 and 404040. As no grey occurs in two places, each can be remapped on its own.
        return 0x101010u * (1 + 2 * y + (x > 0));
    })));
    // Row 0: 8 then fifteen 0, 8000000000000000; row 1: 7 then fifteen 15, 7FFFFFFFFFFFFFFF.
    const Outcome run = RunCommand("--format c --remap 101010=8 --remap 202020=0 --remap 303030=7 --remap 404040=15 -", file);
    ASSERT_EQ(run.status, 0) << run.err;
    // The smallest value is expected as a subtraction because C reads -9223372036854775808 as a
    // minus applied to 9223372036854775808, which is one too large for a signed 64-bit type.
    EXPECT_EQ(run.out,
              "#include <stdint.h>\n#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#endif\n\n// One code per pixel row, top row first; on AVR in flash, read with memcpy_P.\n"
              "const int64_t vantile_lines[2]\n#if defined(__AVR__)\n    PROGMEM\n#endif\n    = {\n    (-9223372036854775807 - 1),\n    9223372036854775807,\n};\n");

    const std::string source = WriteText("extremes.c", run.out);
    // Two int64_t values take 16 bytes, so an array of another length stops the compilation.
    std::ofstream(source, std::ios::app) << "_Static_assert(sizeof vantile_lines == 16, \"two rows\");\n";
    EXPECT_EQ(std::system((Quoted(C_COMPILER) + " -std=c99 -pedantic-errors -Wall -Werror -fsyntax-only -x c " + Quoted(source)).c_str()), 0);
    // The macro turns C's _Static_assert into the C++11 keyword, so one source serves both
    // languages; -x c++ is needed because the file's name ends in .c.
    EXPECT_EQ(std::system((Quoted(CXX_COMPILER) + " -std=c++11 -pedantic-errors -Wall -Werror -fsyntax-only -x c++ -D_Static_assert=static_assert " + Quoted(source)).c_str()), 0);
}

TEST(Cli, LoadFailuresExitOneWithTheDisplayedMessage) {
    struct Case {
        std::string args, err;
    };
    // Nothing is created at this path, so the open fails. The name holds spaces: the argument goes
    // through Quoted to stay in one piece, while the message shows the bare path.
    const std::string missing = TempPath("no such file.png");
    const std::vector<Case> cases = {
        // The "." is appended after a last character above "."...
        {Quoted(missing), "Cannot open file " + missing + ".\n"},
        // ...and not after ")" or ".".
        {Quoted(std::string(VANTILE_TEST_DATA) + "/pngsuite/xhdn0g08.png"), vantile::EPngInvalidCRC().Message() + "\n"},
        {Quoted(std::string(VANTILE_TEST_DATA) + "/pngsuite/xs1n0g01.png"), vantile::EPNGInvalidFileHeader().Message() + "\n"},
        // Two-line messages keep their CR LF.
        {Quoted(WriteFile("gamma_first.png", Join({Signature(), Chunk("gAMA", Be32(1))}))),
         "This \"Portable Network Graphics\" image is not supported or it might be invalid.\r\n(IHDR chunk is not the first)\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand(c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
    }
    // A broken file on standard input fails the same way.
    const Outcome piped = RunCommand("-", std::string(VANTILE_TEST_DATA) + "/pngsuite/xhdn0g08.png");
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, vantile::EPngInvalidCRC().Message() + "\n");
}

// Every hostile file, named and on standard input: exit 1, its message, nothing else.
TEST(Cli, SurvivesHostileFiles) {
    for (const HostileFile& hostile : HostileFiles()) {
        const std::string file = WriteFile(std::string(hostile.name) + ".png", hostile.make());
        for (const std::string& args : {Quoted(file), std::string("-")}) {
            // The file is given as standard input in both runs; only the argument differs.
            const Outcome run = RunCommand(args, file);
            EXPECT_EQ(run.status, 1) << hostile.name << " " << args;
            EXPECT_EQ(run.out, "") << hostile.name << " " << args;
            EXPECT_EQ(run.err, vantile::MessageForDisplay(hostile.message) + "\n") << hostile.name << " " << args;
        }
        std::remove(file.c_str());
    }
    // The picture that inflates to 256 MiB loads: one line per row, all alike.
    const std::string wide = WriteFile("compressible.png", CompressibleWidePicture(512));
    const Outcome run = RunCommand("--format hex " + Quoted(wide));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // A row is 16 hex digits and a newline, 17 bytes, so 512 rows make 8704. This check is an
    // ASSERT because substr throws when it starts past the end, which much shorter output would
    // bring about below.
    ASSERT_EQ(run.out.size(), 512u * 17);
    EXPECT_EQ(run.out.find_first_not_of("0123456789ABCDEF\n"), std::string::npos);
    EXPECT_EQ(run.out.substr(17, 17), run.out.substr(0, 17));
    EXPECT_EQ(run.out.substr(511 * 17), run.out.substr(0, 17));
    std::remove(wide.c_str());
}

TEST(Cli, UsageErrorsExitTwoWithReasonAndHint) {
    const std::string file = Quoted(TwoRowFile());
    struct Case {
        std::string args, reason;
    };
    // Some rows also fix which complaint wins. 2x is refused as a name although no --format c is
    // given, ahead of the complaint that --name needs one. int has the shape of an identifier but
    // is a keyword. 123456 is well-formed hex, so it can be refused only once the picture's
    // colours are known. One file given twice counts as two.
    const std::vector<Case> cases = {
        {"--frobnicate " + file, "unknown option '--frobnicate'"},
        {"", "no FILE given"},
        {"- -", "standard input (-) can be read only once"},
        {"--remap 123456=1 " + file, "no colour entry 123456 in this picture"},
        {"--remap FFFFFF=16 " + file, "--remap index must be 0 to 15, got '16'"},
        {"--remap FFFFFF=-1 " + file, "--remap index must be 0 to 15, got '-1'"},
        {"--remap FFFFF=1 " + file, "--remap wants HEX=INDEX with six hex digits, got 'FFFFF=1'"},
        {"--format octal " + file, "--format must be decimal, hex, c, json, arduino, png or spin, got 'octal'"},
        {file + " --format", "--format needs a value"},
        {"--name 2x " + file, "--name must be a C identifier, got '2x'"},
        {"--name int --format c " + file, "--name must be a C identifier, got 'int'"},
        {"--name a.b --format c " + file, "--name must be a C identifier, got 'a.b'"},
        {"--name sprite " + file, "--name needs --format c or arduino"},
        {"--name sprite --format c " + file + " " + file, "--name names the array of one FILE; each of several is named after its file"},
        {"--colours --format json " + file, "--colours prints the colour list as text, not as --format c, json or arduino"},
        {"--output= " + file, "--output needs a file name"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, "vantile-lines: " + c.reason + "\n" + kUsage) << c.args;
    }
}

TEST(Cli, HelpAndVersion) {
    const Outcome help = RunCommand("--help");
    EXPECT_EQ(help.status, 0);
    // Only the start is compared, so the help may go on with more text. Unlike a usage error, it
    // goes to standard output with status 0.
    EXPECT_EQ(help.out.substr(0, kUsage.size()), kUsage);
    const Outcome version = RunCommand("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vantile-lines " VANTILE_VERSION "\n");
}

}  // namespace
