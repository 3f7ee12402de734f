// vantile-lines --format png and spin: the files, the options and their errors.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>

#include "pipeline/failures.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_encoder.h"
#include "pipeline/stages.h"
#include "preview/palette_image.h"
#include "preview/spin_image.h"
#include "tests/support/png_writer.h"
#include "cli_run.h"

using namespace clitest;

namespace {

// Compared whole, final newline included, after the reason line of each usage error and of the
// terminal refusal, so a change to the command's usage text must be made here too.
const std::string kUsage =
    "Usage: vantile-lines [--colours] [--remap-file FILE]... [--remap HEX=INDEX]... "
    "[--format decimal|hex|c|json|arduino|png|spin] [--size PX] [--hub F] [--name NAME] [--output FILE] FILE|-...\n";

// Ten rows of seven colours, one of them in column 0 only.
std::string ColourfulFile() {
    // x / 3 runs from 0 to 6 over 20 columns, giving bands three pixels wide that shift by one
    // colour on each row. At x = 0, y = 3 the formula would give colours[3], white; the odd colour
    // 123456 takes that one pixel instead.
    return WriteFile("colourful.png", pngtest::MakePng(pngtest::RgbImage(20, 10, [](std::uint32_t x, std::uint32_t y) {
        static const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
        return x == 0 && y == 3 ? 0x123456u : colours[(x / 3 + y) % 6];
    })));
}

// The window's route to the same file: load, collect, re-map, map, then the encoder.
vantile::Picture Mapped(const std::string& file, const std::vector<std::pair<vantile::TColor, int>>& remaps = {}) {
    const vantile::Picture source = vantile::LoadSourcePicture(file);
    vantile::ColourMap map;
    vantile::CollectColours(source, map);
    // Re-mapping has to follow CollectColours: PositionOf gives -1 for a colour that is not yet in
    // the map. Keys are therefore colours of the picture, written as BBGGRR.
    for (const auto& [colour, index] : remaps) map.RemapEntry(map.PositionOf(colour), index);
    return vantile::MapPicture(source, map);
}

std::string Encoded(const vantile::PaletteImage& image) {
    return vantile::EncodeIndexedPng(image.width, image.height, vantile::ImageColours(image.colours), image.indexes);
}

vantile::PaletteImage Spin(const vantile::Picture& mapped, int size, double hub) {
    return vantile::SpinImage(mapped, size, hub);
}

}  // namespace

// The command's files are the encoder's bytes for the mapped picture and its spin,
// re-maps applied, from a file or standard input.
TEST(CliPng, FilesAreThePreviewsProducts) {
    // Left unquoted because it is also handed to RunCommand as standard input; Quoted is applied
    // only where the path goes into a command line.
    const std::string file = ColourfulFile();
    const vantile::Picture mapped = Mapped(file);
    // FFFFFF is white, 0000FF in BBGGRR is pure red.
    const vantile::Picture remapped = Mapped(file, {{0xFFFFFF, 3}, {0x0000FF, 9}});
    const std::string remap_file = WriteText("remaps.txt", "# red\n0000FF=9\n");
    struct Case {
        std::string args, expected;
    };
    // Cases without --size or --hub expect 512 and 0.25, which pins the defaults. Size 16 and hubs
    // 0 and 0.9 are the ends of the accepted ranges. Between them the cases also cover "--option
    // value" and "--option=value", options in another order, lower-case hex and a fraction without
    // its leading zero.
    const std::vector<Case> cases = {
        {"--format png " + Quoted(file), Encoded(vantile::MappedImage(mapped))},
        {"--format=png -", Encoded(vantile::MappedImage(mapped))},
        {"--format spin " + Quoted(file), Encoded(Spin(mapped, 512, 0.25))},
        {"--format spin --size 17 --hub 0 " + Quoted(file), Encoded(Spin(mapped, 17, 0))},
        {"--format spin --size=16 --hub=0.9 " + Quoted(file), Encoded(Spin(mapped, 16, 0.9))},
        {"--hub .5 --size 1024 --format spin " + Quoted(file), Encoded(Spin(mapped, 1024, 0.5))},
        {"--format png --remap ffffff=3 --remap-file " + Quoted(remap_file) + " " + Quoted(file),
         Encoded(vantile::MappedImage(remapped))},
        {"--format spin --remap FFFFFF=3 --remap 0000FF=9 " + Quoted(file), Encoded(Spin(remapped, 512, 0.25))},
    };
    for (const Case& c : cases) {
        // The picture is on standard input in each case, but only the one with "-" names it as its
        // source.
        const Outcome run = RunCommand(c.args, file);
        EXPECT_EQ(run.status, 0) << c.args << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.args;
        // Compared inside EXPECT_TRUE so that a mismatch reports two sizes instead of dumping
        // binary PNG data into the log.
        EXPECT_TRUE(run.out == c.expected) << c.args << ": " << run.out.size() << " bytes, not " << c.expected.size();
    }
}

// The mapped picture's PNG loads back into the same codes: re-mapped colours are
// palette colours, whose nearest entry is themselves.
TEST(CliPng, MappedPictureGivesBackItsCodes) {
    const std::string file = Quoted(ColourfulFile());
    const std::string png = TempPath("mapped.png");
    const Outcome made = RunCommand("--format png --remap FFFFFF=3 --output " + Quoted(png) + " " + file);
    ASSERT_EQ(made.status, 0) << made.err;
    // The same re-map, but printed as text. The PNG is then read back without any re-map, so white
    // comes out as index 3 only if the file really stores palette colour 3. The picture has seven
    // colours at most, so none of them falls under the rule that gives 15 to the sixteenth and
    // later ones.
    const Outcome original = RunCommand("--remap FFFFFF=3 " + file);
    const Outcome reloaded = RunCommand(Quoted(png));
    EXPECT_EQ(reloaded.status, 0);
    EXPECT_EQ(reloaded.out, original.out);
    // One line a row. Without this count, two empty outputs would pass as equal.
    EXPECT_EQ(std::count(original.out.begin(), original.out.end(), '\n'), 10);
}

// --output: the file appears whole, or keeps what it held when the load fails.
TEST(CliPng, OutputFileWholeOrNotAtAll) {
    const std::string file = Quoted(ColourfulFile());
    const std::string out = TempPath("spin.png");
    const Outcome run = RunCommand("--format spin --size 64 --output " + Quoted(out) + " " + file);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string written = Slurp(out);
    // A PNG signature starts with the byte 0x89, so the letters begin at offset 1.
    EXPECT_EQ(written.substr(1, 3), "PNG");
    const std::string broken = WriteText("broken.png", "not a PNG");
    // Aimed at the same path as the good run, so the bytes kept in "written" show whether the
    // failed load touched the file.
    const Outcome failed = RunCommand("--format spin --output " + Quoted(out) + " " + Quoted(broken));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, vantile::MessageForDisplay(vantile::EPNGInvalidFileHeader().Message()) + "\n");
    EXPECT_EQ(Slurp(out), written);
    // Every write to /dev/full fails with ENOSPC. The redirection needs a shell, hence RunScript
    // and Lines().
    const Outcome full = RunScript(Lines() + " --format png " + file + " >/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "vantile-lines: cannot write output: No space left on device\n");
}

TEST(CliPng, UsageErrorsNameTheOption) {
    const std::string file = Quoted(ColourfulFile());
    struct Case {
        std::string args, reason;
    };
    // 15, 8193, -0.1 and 0.91 lie just outside the limits. "512px", "1e3" and "0,5" start with
    // digits that would pass if parsing stopped early, and nan is refused although it compares
    // false with both limits. The reason quotes the value as typed, even when it is empty.
    const std::vector<Case> cases = {
        {"--format spin --size 15 " + file, "--size must be 16 to 8192, got '15'"},
        {"--format spin --size 8193 " + file, "--size must be 16 to 8192, got '8193'"},
        {"--format spin --size 512px " + file, "--size must be 16 to 8192, got '512px'"},
        {"--format spin --size= " + file, "--size must be 16 to 8192, got ''"},
        {"--format spin --size 1e3 " + file, "--size must be 16 to 8192, got '1e3'"},
        {"--format spin --hub -0.1 " + file, "--hub must be 0 to 0.9, got '-0.1'"},
        {"--format spin --hub 0.91 " + file, "--hub must be 0 to 0.9, got '0.91'"},
        {"--format spin --hub nan " + file, "--hub must be 0 to 0.9, got 'nan'"},
        {"--format spin --hub 0,5 " + file, "--hub must be 0 to 0.9, got '0,5'"},
        {"--format spin " + file + " --hub", "--hub needs a value"},
        {"--size 64 " + file, "--size needs --format spin"},
        {"--format png --hub 0.5 " + file, "--hub needs --format spin"},
        {"--format png --colours " + file, "--colours prints the colour list as text, not as --format png"},
        {"--format spin " + file + " " + file, "--format spin makes the PNG of one FILE; run it once for each"},
        {"--format png --output x.png " + file + " -", "--format png makes the PNG of one FILE; run it once for each"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand(c.args);
        // Status 2 marks a usage error; a failed load or write gives 1.
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(run.err, "vantile-lines: " + c.reason + "\n" + kUsage) << c.args;
    }
}

// As gzip: a terminal on standard output is refused before anything is read;
// --output and the text formats still write with one.
TEST(CliPng, RefusesATerminal) {
    // The pseudo-terminal's other end can be opened only after grantpt and unlockpt. O_NOCTTY
    // keeps it from becoming the test's own controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const std::string file = ColourfulFile();
    const int input = ::open("/dev/null", O_RDONLY);
    for (const char* format : {"png", "spin"}) {
        // Spawn takes a list of arguments, not a shell line, so the path goes in unquoted.
        const Outcome refused = Spawn({"--format", format, file}, input, terminal, false);
        EXPECT_EQ(refused.status, 2) << format;
        EXPECT_EQ(refused.err, "vantile-lines: a PNG is not written to a terminal; give --output FILE or redirect "
                               "standard output\n" + kUsage) << format;
    }
    const std::string out = TempPath("terminal.png");
    const Outcome to_file = Spawn({"--format", "spin", "--output", out, file}, input, terminal, false);
    EXPECT_EQ(to_file.status, 0) << to_file.err;
    EXPECT_EQ(Slurp(out).substr(1, 3), "PNG");
    EXPECT_EQ(Spawn({"--format", "hex", file}, input, terminal, false).status, 0);
    // Nothing but the hex text reached the terminal.
    ::close(terminal);
    std::string seen;
    char buffer[4096];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // Nobody reads while the commands run; ten short hex lines fit in the terminal's buffer. The
    // loop ends on zero or an error, and O_NONBLOCK keeps it from waiting once the buffer is
    // drained.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(seen.find("PNG"), std::string::npos);
    // The terminal may turn each "\n" into "\r\n", which leaves this count as it is.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 10);
    ::close(master);
    ::close(input);
}

// libpng is loaded only when a PNG is written, and ISA-L only past zlib's first 32 KiB
// of a stream: with both names taken by another library (zlib, lacking their functions),
// a small picture's codes still come, and each load that is needed fails by name.
TEST(CliPng, LoadsLibpngAndIsalOnlyWhenNeeded) {
    Dl_info zlib{};
    // dladdr gives the path of the library that holds zlibVersion, so the copies below are a real,
    // loadable library.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::zlibVersion), &zlib), 0);
    const std::string folder = TempPath("fake_libraries");
    ASSERT_EQ(RunScript("mkdir -p " + Quoted(folder) + " && cp " + Quoted(zlib.dli_fname) + " " +
                        Quoted(folder + "/libpng16.so.16") + " && cp " + Quoted(zlib.dli_fname) + " " +
                        Quoted(folder + "/libisal.so.2"))
                  .status,
              0);
    // Set for one command only. The loader searches this folder before the system's, so the copies
    // are found under the names asked for.
    const std::string env = "LD_LIBRARY_PATH=" + Quoted(folder) + " ";
    const std::string file = Quoted(ColourfulFile());
    const Outcome codes = RunScript(env + Lines() + " " + file);
    EXPECT_EQ(codes.status, 0);
    EXPECT_EQ(codes.err, "");
    EXPECT_EQ(codes.out, RunCommand(file).out);

    const std::string out = WriteText("kept.png", "old");
    const Outcome png = RunScript(env + Lines() + " --format png --output " + Quoted(out) + " " + file);
    EXPECT_EQ(png.status, 1);
    EXPECT_EQ(png.err, "cannot load libpng16.so.16: no png_access_version_number.\n");
    // The library failed to load, and the old file was still not replaced.
    EXPECT_EQ(Slurp(out), "old");
#if VANTILE_INFLATE_ISAL
    // 2000 rows of 49 bytes inflate past 32 KiB.
    const std::string tall = Quoted(WriteFile("tall.png", pngtest::MakePng(pngtest::RgbImage(16, 2000, [](std::uint32_t x, std::uint32_t y) {
        return (x * 2654435761u) ^ (y * 40503u);
    }))));
    // A row is 16 pixels of 3 bytes plus a filter byte, 49 in all; 2000 rows make 98,000 bytes
    // against 32,768.
    const Outcome isal = RunScript(env + Lines() + " " + tall);
    EXPECT_EQ(isal.status, 1);
    EXPECT_EQ(isal.err, "cannot load libisal.so.2: no isal_inflate_init.\n");
    // The same file loads without the folder, so the failure above comes from the library and not
    // from the picture.
    EXPECT_EQ(RunCommand(tall).status, 0);
#endif
}
