// vantile-lines in a build: several files in one run, JSON, remap files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "pipeline/failures.h"
#include "tests/support/png_writer.h"
#include "cli_run.h"

using namespace clitest;
using namespace pngtest;

namespace {

// 20 x 3: column 0 blue, the rest green; the codes keep columns 0..15.
std::string WideFile() {
    return WriteFile("wide.png", MakePng(RgbImage(20, 3, [](std::uint32_t x, std::uint32_t) {
                         return x == 0 ? 0x0000FFu : 0x00FF00u;
                     })));
}

// 10 x 1 grey: columns 10..15 become white.
std::string NarrowFile() {
    return WriteFile("narrow-1.png", MakePng(RgbImage(10, 1, [](std::uint32_t, std::uint32_t) { return 0x808080u; })));
}

TEST(CliBatch, SeveralFilesEachInTurn) {
    const std::string two = TwoRowFile(), narrow = NarrowFile();
    const std::string files = Quoted(two) + " " + Quoted(narrow);
    struct Case {
        std::string args, out;
    };
    const std::vector<Case> cases = {
        {files, "# " + two + "\n-1229782942255939584\n-1\n# " + narrow + "\n8608480567723294720\n"},
        {"--format hex " + files, "# " + two + "\nEEEEEEEE00000000\nFFFFFFFFFFFFFFFF\n# " + narrow + "\n7777777777000000\n"},
        {"--colours " + files, "# " + two + "\n0000FF - 14\nFFFFFF - 0\n000000 - 15\n# " + narrow + "\n808080 - 7\nFFFFFF - 0\n"},
        // Standard input among named files.
        {Quoted(narrow) + " -", "# " + narrow + "\n8608480567723294720\n# -\n-1229782942255939584\n-1\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand(c.args, two);
        EXPECT_EQ(run.status, 0) << c.args << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
}

// Each file's array is named after it, a repeated name numbered; the whole
// output compiles as C and as C++.
TEST(CliBatch, CArraysNamedAfterTheirFiles) {
    const std::string two = Quoted(TwoRowFile()), narrow = Quoted(NarrowFile());
    const Outcome run = RunCommand("--format c " + two + " " + narrow + " " + two + " -", TwoRowFile());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("#include <stdint.h>\n"), 0u);
    EXPECT_EQ(run.out.find("#include <stdint.h>", 1), std::string::npos);
    for (const char* declaration : {"const int64_t vantile_cli_", "const int64_t vantile_lines[2]\n"})
        EXPECT_NE(run.out.find(declaration), std::string::npos) << declaration;
    const std::string prefix = "vantile_cli_" + std::to_string(::getpid());
    const std::string source = WriteText("arrays.c", run.out + "_Static_assert(sizeof " + prefix + "_two_rows == 16, \"\");\n"
                                         "_Static_assert(sizeof " + prefix + "_narrow_1 == 8, \"\");\n"
                                         "_Static_assert(sizeof " + prefix + "_two_rows_2 == 16, \"\");\n"
                                         "_Static_assert(sizeof vantile_lines == 16, \"\");\n");
    EXPECT_EQ(std::system((Quoted(C_COMPILER) + " -std=c99 -pedantic-errors -Wall -Werror -fsyntax-only -x c " + Quoted(source)).c_str()), 0);
    EXPECT_EQ(std::system((Quoted(CXX_COMPILER) + " -std=c++11 -pedantic-errors -Wall -Werror -fsyntax-only -x c++ -D_Static_assert=static_assert " + Quoted(source)).c_str()), 0);

    const Outcome named = RunCommand("--format c --name=sprite " + two);
    EXPECT_NE(named.out.find("const int64_t sprite[2]\n"), std::string::npos) << named.out;
}

// The first failure ends the run, its message after the file's name; what the
// files before it gave has been printed.
TEST(CliBatch, FirstFailureStopsAndNamesItsFile) {
    const std::string two = TwoRowFile(), narrow = NarrowFile();
    const std::string broken = WriteText("broken.png", "GIF89a");
    const std::string missing = TempPath("missing.png");
    struct Case {
        std::string args, out, err;
    };
    const std::vector<Case> cases = {
        {Quoted(two) + " " + Quoted(broken) + " " + Quoted(narrow), "# " + two + "\n-1229782942255939584\n-1\n",
         broken + ": " + vantile::MessageForDisplay(vantile::EPNGInvalidFileHeader().Message()) + "\n"},
        {Quoted(missing) + " " + Quoted(two), "", missing + ": Cannot open file " + missing + ".\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand(c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.out, c.out) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
    }
    // A --remap must find its colour in every file; the failure names the file.
    const Outcome remap = RunCommand("--remap 808080=1 " + Quoted(narrow) + " " + Quoted(two));
    EXPECT_EQ(remap.status, 2);
    EXPECT_EQ(remap.err.substr(0, remap.err.find('\n')), "vantile-lines: no colour entry 808080 in " + two);
}

// Parsed by Python's json and printed back with sorted keys, so the whole
// structure is compared.
std::string ParsedJson(const std::string& json) {
    const std::string file = WriteText("out.json", json);
    const Outcome run = RunScript(Quoted(PYTHON3) +
                                  " -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1], encoding=\"utf-8\")), sort_keys=True))' " +
                                  Quoted(file));
    EXPECT_EQ(run.err, "");
    return run.out;
}

TEST(CliBatch, JsonParsesWithThePngSizeColoursAndCodes) {
    const std::string wide = WideFile(), two = TwoRowFile();
    const Outcome one = RunCommand("--format json --remap 00FF00=3 " + Quoted(wide));
    ASSERT_EQ(one.status, 0) << one.err;
    // Width 20 as the PNG states it; codes B (blue's palette index, 11) then fifteen 3.
    const std::string wide_object =
        "{\"codes\": [\"-5534023222112865485\", \"-5534023222112865485\", \"-5534023222112865485\"], "
        "\"colours\": [{\"colour\": \"FF0000\", \"index\": 11}, {\"colour\": \"00FF00\", \"index\": 3}], "
        "\"file\": \"" + wide + "\", \"height\": 3, "
        "\"hex\": [\"B333333333333333\", \"B333333333333333\", \"B333333333333333\"], \"width\": 20}";
    EXPECT_EQ(ParsedJson(one.out), wide_object + "\n");

    const Outcome both = RunCommand("--format json " + Quoted(two) + " " + Quoted(wide));
    ASSERT_EQ(both.status, 0) << both.err;
    const std::string parsed = ParsedJson(both.out);
    EXPECT_EQ(parsed.find("[{\"codes\": [\"-1229782942255939584\", \"-1\"], "), 0u) << parsed;
    EXPECT_NE(parsed.find("\"width\": 16}, {\"codes\""), std::string::npos) << parsed;

    // A file name with quotes, a backslash, a line break and a byte that is no UTF-8.
    const std::string odd = TempPath("say \"hi\"\\\n\xff.png");
    std::rename(two.c_str(), odd.c_str());
    const Outcome escaped = RunCommand("--format json " + Quoted(odd));
    ASSERT_EQ(escaped.status, 0) << escaped.err;
    EXPECT_NE(ParsedJson(escaped.out).find("say \\\"hi\\\"\\\\\\n\\ufffd.png\""), std::string::npos) << escaped.out;
    std::remove(odd.c_str());
}

TEST(CliBatch, RemapFileComesBeforeRemaps) {
    const std::string two = Quoted(TwoRowFile());
    const std::string remaps = WriteText("remaps.txt",
                                         "# palette for the two-row strip\n"
                                         "\n"
                                         "FFFFFF=3\r\n"
                                         "  000000=0   # trailing comment\n"
                                         "123456=9\n"  // in no picture here: passed over
                                         "0000ff=1");  // no final line break
    struct Case {
        std::string args, out;
    };
    const std::vector<Case> cases = {
        {"--colours --remap-file " + Quoted(remaps) + " " + two, "0000FF - 1\nFFFFFF - 3\n000000 - 0\n"},
        // The command line's --remap wins whatever the order of the options.
        {"--colours --remap FFFFFF=7 --remap-file=" + Quoted(remaps) + " " + two, "0000FF - 1\nFFFFFF - 7\n000000 - 0\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunCommand(c.args);
        EXPECT_EQ(run.status, 0) << c.args << run.err;
        EXPECT_EQ(run.out, c.out) << c.args;
    }
}

TEST(CliBatch, BadRemapFileIsAUsageErrorNamingItsLine) {
    const std::string two = Quoted(TwoRowFile());
    struct Case {
        std::string text, reason;
    };
    const std::vector<Case> cases = {
        {"FFFFFF=1\n\nFFFFF=1\n", ":3: wants HEX=INDEX with six hex digits, got 'FFFFF=1'"},
        {"# one\nFFFFFF=16\n", ":2: index must be 0 to 15, got '16'"},
        {"FFFFFF = 1\n", ":1: wants HEX=INDEX with six hex digits, got 'FFFFFF = 1'"},
        {"FFFFFF=1 2\n", ":1: index must be 0 to 15, got '1 2'"},
    };
    for (const Case& c : cases) {
        const std::string file = WriteText("bad_remaps.txt", c.text);
        const Outcome run = RunCommand("--remap-file " + Quoted(file) + " " + two);
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_EQ(run.out, "") << c.text;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "vantile-lines: " + file + c.reason) << c.text;
    }
    const std::string missing = TempPath("no_remaps.txt");
    const Outcome run = RunCommand("--remap-file " + Quoted(missing) + " " + two);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "vantile-lines: cannot read --remap-file " + missing + ": No such file or directory");
    // A folder opens but cannot be read: it is refused, not taken for an empty file.
    const std::string folder = testing::TempDir();
    const Outcome in_folder = RunCommand("--remap-file " + Quoted(folder) + " " + two);
    EXPECT_EQ(in_folder.status, 2);
    EXPECT_EQ(in_folder.out, "");
    EXPECT_EQ(in_folder.err.substr(0, in_folder.err.find('\n')),
              "vantile-lines: cannot read --remap-file " + folder + ": Is a directory");
    // A pipe is read to its end.
    const Outcome piped = RunScript("printf 'FFFFFF=3\\n' | " + Lines() + " --remap-file /dev/stdin " + two);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, RunCommand("--remap FFFFFF=3 " + two).out);
}

}  // namespace
