// The Arduino library on simulated boards: sketches built with Debian's arduino-builder,
// run in simavr through spi_harness, every APA102 frame compared with the mapped picture.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>

#include "colour/colour_map.h"
#include "colour/palette.h"
#include "pipeline/load_picture.h"
#include "pipeline/stages.h"
#include "tests/support/png_writer.h"
#include "cli_run.h"
#include "library_pictures.h"

using namespace clitest;
using namespace vantile;

namespace {

const std::string kLibrary = VANTILE_ARDUINO_LIBRARY;
constexpr char kUno[] = "arduino:avr:uno";
constexpr char kMega[] = "arduino:avr:mega:cpu=atmega2560";

// A folder of its own for each sketch: arduino-builder wants the .ino in one named alike.
std::string SketchFolder(const std::string& name) {
    const std::string folder = TempPath(name);
    RunScript("rm -rf " + Quoted(folder) + " && mkdir -p " + Quoted(folder + "/" + name));
    return folder;
}

// Builds `ino` (and a lines.h, when given) for `board`; the ELF's path, or "" with the
// builder's complaint recorded as a test failure.
std::string Build(const std::string& name, const std::string& ino, const std::string& lines_h, const char* board,
                  const std::string& defines = "", const std::string& libraries = kLibrary + "/..") {
    const std::string folder = SketchFolder(name);
    const std::string sketch = folder + "/" + name;
    std::ofstream(sketch + "/" + name + ".ino") << ino;
    if (!lines_h.empty()) std::ofstream(sketch + "/lines.h") << lines_h;
    RunScript("mkdir -p " + Quoted(folder + "/build"));
    // Debian's core needs DECIMAL_DIG from its avr-gcc 5.4, and the builder its ctags recipe.
    const Outcome run = RunScript(
        std::string(ARDUINO_BUILDER) + " -compile -hardware /usr/share/arduino/hardware -hardware /usr/share/arduino-builder"
        " -tools /usr/share/arduino-builder -tools /usr/bin -libraries " + Quoted(libraries) +
        " -fqbn " + board + " -build-path " + Quoted(folder + "/build") +
        " " + Quoted("-prefs=compiler.cpp.extra_flags=-DDECIMAL_DIG=__DECIMAL_DIG__ " + defines) + " " +
        Quoted(sketch + "/" + name + ".ino"));
    if (run.status != 0) {
        ADD_FAILURE() << "arduino-builder failed for " << name << ":\n" << run.out << run.err;
        return "";
    }
    return folder + "/build/" + name + ".ino.elf";
}

std::string PlayerIno() { return Slurp(kLibrary + "/examples/Player/Player.ino"); }

struct Led {
    int brightness;
    TColor rgb;  // as 0xRRGGBB
};
struct Frame {
    unsigned long long start, end;  // cycles of the first and the last byte
    std::vector<Led> leds;
};

struct Played {
    Outcome run;
    std::vector<Frame> frames;
};

// Runs `elf` on `mcu` until it has sent `frames` frames, within `max_cycles`; a magnet
// passes the hall sensor every `turn_cycles`, if given.
Played Play(const std::string& elf, const char* mcu, long frames, unsigned long long max_cycles,
            unsigned long long turn_cycles = 0) {
    const std::string out = TempPath("frames.txt");
    Played played{RunScript(std::string(SPI_HARNESS) + " " + mcu + " " + Quoted(elf) + " " + std::to_string(frames) + " " +
                            std::to_string(max_cycles) + " " + Quoted(out) +
                            (turn_cycles ? " " + std::to_string(turn_cycles) : "")),
                  {}};
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Frame frame;
        words >> frame.start >> frame.end;
        std::string led;
        while (words >> led)
            frame.leds.push_back({std::stoi(led.substr(0, 2)), static_cast<TColor>(std::stoul(led.substr(3), nullptr, 16))});
        played.frames.push_back(frame);
    }
    return played;
}

// Every frame shows the next row, from the top again after the last, at `brightness`;
// the first wrong LED is reported.
void ExpectRowsPlayed(const Played& played, const std::vector<std::vector<TColor>>& rows, std::size_t frames,
                      int brightness = 31) {
    ASSERT_EQ(played.run.status, 0) << played.run.err;
    ASSERT_EQ(played.frames.size(), frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::vector<TColor>& row = rows[f % rows.size()];
        ASSERT_EQ(played.frames[f].leds.size(), 16u);
        for (int led = 0; led < 16; ++led) {
            const Led& got = played.frames[f].leds[led];
            ASSERT_EQ(got.rgb, row[led]) << "frame " << f << " (row " << f % rows.size() << "), LED " << led;
            ASSERT_EQ(got.brightness, brightness) << "frame " << f << ", LED " << led;
        }
    }
}

// 0xRRGGBB of the PNG as the colour list's BBGGRR.
std::string ListHex(std::uint32_t rgb) {
    char text[7];
    std::snprintf(text, sizeof text, "%06X", MakeColour(rgb >> 16, rgb >> 8, rgb));
    return text;
}

std::string ArduinoHeader(const std::string& args) {
    const Outcome run = RunCommand("--format arduino " + args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

// The picture's colours in the PNG's 0xRRGGBB, first seen first, for re-maps.
std::vector<std::uint32_t> FirstColours(const std::string& file, int count) {
    const Picture picture = LoadSourcePicture(file);
    std::vector<std::uint32_t> colours;
    for (int y = 0; y < picture.Height() && static_cast<int>(colours.size()) < count; ++y)
        for (int x = 0; x < kLineColumns && static_cast<int>(colours.size()) < count; ++x) {
            const PixelTriple p = picture.ScanLine(y)[x];
            const std::uint32_t rgb = std::uint32_t{p.red} << 16 | std::uint32_t{p.green} << 8 | p.blue;
            if (std::find(colours.begin(), colours.end(), rgb) == colours.end()) colours.push_back(rgb);
        }
    return colours;
}

// 40 rows with two of its colours re-mapped, over two and a half passes on an Uno at the
// default row time of 1000 us: every LED of every frame, and the frames' timing.
TEST(Firmware, PlayerPlaysARemappedPictureOnAnUno) {
    const std::string file = RandomPicture("remapped.png", 40, 24, 7);
    const std::vector<std::uint32_t> colours = FirstColours(file, 2);
    const std::string elf = Build("Player", PlayerIno(),
                                  ArduinoHeader("--remap " + ListHex(colours[0]) + "=3 --remap " + ListHex(colours[1]) +
                                                "=14 " + Quoted(file)),
                                  kUno);
    ASSERT_FALSE(elf.empty());
    const Played played = Play(elf, "atmega328p", 100, 16'000'000);
    const auto rows = MappedRows(file, {{MakeColour(colours[0] >> 16, colours[0] >> 8, colours[0]), 3},
                                        {MakeColour(colours[1] >> 16, colours[1] >> 8, colours[1]), 14}});
    ExpectRowsPlayed(played, rows, 100);
    // The re-maps show: LED 0 of row 0 has the first colour, now palette index 3.
    EXPECT_EQ(played.frames[0].leds[0].rgb, TColor{185} << 16 | TColor{214} << 8 | 255);
    // A row each 16,000 cycles at 16 MHz: each period within micros()'s 4 us steps and
    // the timer's interrupt, and no drift over the run.
    for (std::size_t f = 1; f < played.frames.size(); ++f) {
        const long long period = static_cast<long long>(played.frames[f].start - played.frames[f - 1].start);
        EXPECT_NEAR(period, 16000, 240) << "frame " << f;
    }
    const double mean = double(played.frames.back().start - played.frames[1].start) / double(played.frames.size() - 2);
    EXPECT_NEAR(mean, 16000, 16);
}

// The example as shipped: its lines.h is the command's header of the picture shipped
// beside it, and it plays on an Uno.
TEST(Firmware, ShippedPlayerPlaysItsPicture) {
    const std::string picture = kLibrary + "/extras/chevrons.png";
    const std::string lines_h = Slurp(std::string(VANTILE_LIBRARY_SOURCE) + "/examples/Player/lines.h");
    EXPECT_EQ(lines_h, ArduinoHeader(Quoted(picture)));
    const std::string elf = Build("Player", PlayerIno(), lines_h, kUno);
    ASSERT_FALSE(elf.empty());
    ExpectRowsPlayed(Play(elf, "atmega328p", 70, 16'000'000), MappedRows(picture, {}), 70);
}

// The POV example spreads each turn's rows over the time the last turn took: from the
// second turn on (the first is timed from the start), row r of a 32-row picture starts r
// thirty-seconds of a turn after the magnet.
TEST(Firmware, PovStickFollowsTheTurn) {
    const std::string example = kLibrary + "/examples/PovStick/";
    EXPECT_EQ(Slurp(example + "lines.h"), Slurp(kLibrary + "/examples/Player/lines.h"));
    const std::string elf = Build("PovStick", Slurp(example + "PovStick.ino"), Slurp(example + "lines.h"), kUno);
    ASSERT_FALSE(elf.empty());
    constexpr unsigned long long kTurn = 512'000;  // 32 ms at 16 MHz, 1000 us a row
    const Played played = Play(elf, "atmega328p", 32 * 4, 6 * kTurn, kTurn);
    const auto rows = MappedRows(kLibrary + "/extras/chevrons.png", {});
    ASSERT_EQ(played.run.status, 0) << played.run.err;
    ASSERT_EQ(played.frames.size(), 128u);
    // The magnet first passes at one turn; the frames after its second pass are the
    // picture's rows, each in its slot.
    std::size_t f = 0;
    while (played.frames[f].start < 2 * kTurn) ++f;
    for (std::size_t row = 0; f < played.frames.size(); ++f, row = (row + 1) % 32) {
        const Frame& frame = played.frames[f];
        const unsigned long long slot = (frame.start / kTurn) * kTurn + row * (kTurn / 32);
        EXPECT_GE(frame.start, slot) << "frame " << f;
        EXPECT_LT(frame.start, slot + 1000) << "frame " << f;
        for (int led = 0; led < 16; ++led) ASSERT_EQ(frame.leds[led].rgb, rows[row][led]) << "frame " << f << ", LED " << led;
    }
}

// The defines before the include: brightness 5, red first, as some clones want it, and a
// gamma table, here one that inverts each channel.
TEST(Firmware, DefinesSetBrightnessColourOrderAndGamma) {
    const std::string file = RandomPicture("order.png", 8, 16, 3);
    std::string invert = "#include <avr/pgmspace.h>\nstatic const uint8_t invert[256] PROGMEM = {";
    for (int v = 0; v < 256; ++v) invert += std::to_string(255 - v) + ",";
    invert += "};\n#define VANTILE_GAMMA invert\n#define VANTILE_BRIGHTNESS 5\n#define VANTILE_COLOUR_ORDER VANTILE_RGB\n";
    const std::string elf = Build("Player", invert + PlayerIno(), ArduinoHeader(Quoted(file)), kUno);
    ASSERT_FALSE(elf.empty());
    auto rows = MappedRows(file, {});
    // The harness reads the bytes as blue, green, red: red first shows swapped.
    for (auto& row : rows)
        for (TColor& c : row) c = ~((c & 0xFF) << 16 | (c & 0xFF00) | c >> 16) & 0xFFFFFF;
    ExpectRowsPlayed(Play(elf, "atmega328p", 10, 4'000'000), rows, 10, 5);
}

// 9,000 rows (72,000 bytes of codes, past 64 KiB) on a Mega 2560, as fast as it can send
// them, over a pass and a half.
TEST(Firmware, Mega2560PlaysNineThousandRows) {
    const std::string file = RandomPicture("tall.png", 9000, 200, 11);
    const std::string lines_h = ArduinoHeader(Quoted(file));
    EXPECT_NE(lines_h.find("tall_2"), std::string::npos) << "three blocks";
    const std::string elf = Build("Player", PlayerIno(), lines_h, kMega, "-DVANTILE_ROW_MICROS=0");
    ASSERT_FALSE(elf.empty());
    ExpectRowsPlayed(Play(elf, "atmega2560", 13500, 200'000'000), MappedRows(file, {}), 13500);
}

// cmake --install puts the library and its zip in share/vantile/arduino; the zip holds
// the same Vantile/ folder, which builds as a library on its own.
TEST(Firmware, InstalledZipIsTheLibrary) {
    const std::string prefix = TempPath("prefix"), unzipped = TempPath("unzipped");
    RunScript("rm -rf " + Quoted(prefix) + " " + Quoted(unzipped) + " && mkdir -p " + Quoted(unzipped));
    const Outcome install = RunScript(Quoted(CMAKE_COMMAND) + " --install " + Quoted(PROJECT_BINARY_DIR) + " --prefix " + Quoted(prefix));
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const std::string shared = prefix + "/share/vantile/arduino";
    const Outcome unzip = RunScript("cd " + Quoted(unzipped) + " && " + Quoted(CMAKE_COMMAND) + " -E tar xf " + Quoted(shared + "/Vantile.zip"));
    ASSERT_EQ(unzip.status, 0) << unzip.err;
    const Outcome same = RunScript("ls " + Quoted(unzipped) + " && diff -r " + Quoted(shared + "/Vantile") + " " + Quoted(unzipped + "/Vantile"));
    EXPECT_EQ(same.status, 0) << same.out << same.err;
    EXPECT_EQ(same.out.substr(0, same.out.find("\n")), "Vantile");
    for (const char* file : {"library.properties", "keywords.txt", "src/Vantile.h", "src/VantilePalette.h", "src/VantileApa102.h",
                             "examples/Player/Player.ino", "examples/Player/lines.h"})
        EXPECT_EQ(RunScript("test -s " + Quoted(unzipped + "/Vantile/" + file)).status, 0) << file;
    EXPECT_NE(Slurp(unzipped + "/Vantile/library.properties").find("\nversion=" VANTILE_VERSION "\n"), std::string::npos);
    const std::string example = unzipped + "/Vantile/examples/Player/";
    EXPECT_FALSE(Build("Player", Slurp(example + "Player.ino"), Slurp(example + "lines.h"), kUno, "", unzipped).empty());
}

struct Sizes {
    long text, data, bss;
};

Sizes SizesOf(const std::string& elf) {
    const Outcome run = RunScript(std::string(AVR_SIZE) + " -A " + Quoted(elf));
    EXPECT_EQ(run.status, 0) << run.err;
    Sizes sizes{-1, -1, -1};
    std::istringstream lines(run.out);
    std::string section;
    long size;
    while (lines >> section) {
        if (!(lines >> size)) {
            lines.clear();
            continue;
        }
        if (section == ".text") sizes.text = size;
        if (section == ".data") sizes.data = size;
        if (section == ".bss") sizes.bss = size;
    }
    return sizes;
}

// The codes stay in flash: RAM (.data + .bss) is the same for 300 and 1,500 rows, and
// each row takes its 8 bytes of flash.
TEST(Firmware, RamIsTheSameFor300And1500Rows) {
    const std::string short_h = ArduinoHeader(Quoted(RandomPicture("short.png", 300, 16, 1)));
    const std::string long_h = ArduinoHeader(Quoted(RandomPicture("long.png", 1500, 16, 1)));
    // The two builds side by side: each takes the builder seconds.
    std::future<std::string> short_build = std::async(std::launch::async, [&] { return Build("Short", PlayerIno(), short_h, kUno); });
    const std::string long_elf = Build("Long", PlayerIno(), long_h, kUno);
    const std::string short_elf = short_build.get();
    ASSERT_FALSE(short_elf.empty());
    ASSERT_FALSE(long_elf.empty());
    const Sizes small = SizesOf(short_elf), large = SizesOf(long_elf);
    EXPECT_EQ(small.data + small.bss, large.data + large.bss);
    EXPECT_EQ(large.text - small.text, 1200 * 8);
    std::printf("Player on an Uno: flash %ld + 8 per row, RAM %ld bytes\n", small.text - 300 * 8, small.data + small.bss);
}

// --format c of 300 rows links for an Uno with the array in flash, read with memcpy_P.
TEST(Firmware, CArrayLinksForTheUno) {
    const Outcome c = RunCommand("--format c --name codes " + Quoted(RandomPicture("c.png", 300, 16, 5)));
    ASSERT_EQ(c.status, 0) << c.err;
    const std::string elf = Build("CArray",
                                  "#include \"lines.h\"\n"
                                  "volatile int64_t sink;\n"
                                  "void setup() {}\n"
                                  "void loop() {\n"
                                  "    for (int i = 0; i < 300; ++i) { int64_t code; memcpy_P(&code, &codes[i], 8); sink = code; }\n"
                                  "}\n",
                                  c.out, kUno);
    ASSERT_FALSE(elf.empty());
    EXPECT_LT(SizesOf(elf).data, 300 * 8);
    const Outcome symbols = RunScript(std::string(AVR_OBJDUMP) + " -t " + Quoted(elf) + " | grep 'codes$'");
    EXPECT_NE(symbols.out.find(".text"), std::string::npos) << symbols.out;
}

// The harness fails the faults it exists to catch, each with its reason.
struct FaultCase {
    const char* name;
    const char* ino;
    const char* fault;
};

class HarnessFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(HarnessFaults, FailsTheSketch) {
    const std::string elf = Build("Fault", GetParam().ino, "", kUno);
    ASSERT_FALSE(elf.empty());
    const Played played = Play(elf, "atmega328p", 10, 2'000'000);
    EXPECT_EQ(played.run.status, 1);
    EXPECT_NE(played.run.err.find(GetParam().fault), std::string::npos) << played.run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, HarnessFaults,
    testing::Values(
        FaultCase{"NoPinMode",
                  "#include <SPI.h>\nvoid setup() { SPCR = _BV(SPE) | _BV(MSTR); }\n"
                  "void loop() { SPDR = 0; while (!(SPSR & _BV(SPIF))) {} }\n",
                  "MOSI (PB3) is not an output"},
        FaultCase{"LsbFirst",
                  "#include <SPI.h>\nvoid setup() { SPI.begin(); SPI.beginTransaction(SPISettings(8000000, LSBFIRST, SPI_MODE0)); }\n"
                  "void loop() { SPI.transfer(0); }\n",
                  "LSB first (DORD set)"},
        FaultCase{"Mode1",
                  "#include <SPI.h>\nvoid setup() { SPI.begin(); SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE1)); }\n"
                  "void loop() { SPI.transfer(0); }\n",
                  "SPI mode 1"},
        FaultCase{"WriteCollision",
                  "#include <SPI.h>\nvoid setup() { SPI.begin(); SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0)); }\n"
                  "void loop() { SPDR = 0; SPDR = 0; }\n",
                  "write collision"},
        FaultCase{"NoStartFrame",
                  "#include <SPI.h>\nvoid setup() { SPI.begin(); SPI.beginTransaction(SPISettings(8000000, MSBFIRST, SPI_MODE0)); }\n"
                  "void loop() { SPI.transfer(0xE1); }\n",
                  "byte 0 of the start frame is 0xE1"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
