// What the package says about the two programs agrees with the programs: the manual pages'
// option lists and the bash completion against each built program's --help.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "version.h"

namespace {

using Words = std::vector<std::string>;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Standard output of a shell command; its exit status must be 0.
std::string Output(const std::string& command) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return out;
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

// The options --help lists: each in a line of its own, indented, first on the line.
std::set<std::string> HelpOptions(const std::string& help) {
    return Matches(help, std::regex(R"((?:^|\n) +(--?[a-z][a-z-]*))"));
}

// The scdoc source's OPTIONS section, up to the next section.
std::string OptionsSection(const std::string& scd) {
    const auto start = scd.find("\n# OPTIONS\n");
    if (start == std::string::npos) return "";
    const auto end = scd.find("\n# ", start + 1);
    return scd.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The entries of a manual page's OPTIONS: lines that start with a bold option.
std::set<std::string> ManOptions(const std::string& scd) {
    return Matches(OptionsSection(scd), std::regex(R"(\n\*(--?[a-z][a-z-]*)\*)"));
}

// Runs the completion function on `words` (the last one is being completed) in `folder`.
Words Complete(const Words& words, const std::string& folder = ".") {
    std::string array;
    for (const std::string& w : words) array.append(" ").append(Quoted(w));
    const std::string script = "source " + Quoted(VANTILE_PACKAGING_DIR "/vantile-lines.bash-completion") +
                               " && cd " + Quoted(folder) + " && COMP_WORDS=(" + array + ") && COMP_CWORD=" +
                               std::to_string(words.size() - 1) +
                               "; _vantile_lines; printf '%s\\n' \"${COMPREPLY[@]}\"";
    std::istringstream lines(Output("bash --norc --noprofile -c " + Quoted(script)));
    Words reply;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) reply.push_back(line);
    std::sort(reply.begin(), reply.end());
    return reply;
}

std::set<std::string> AsSet(const Words& words) { return {words.begin(), words.end()}; }

// Each program run with no display at all: --help and --version must not need one.
std::string RunWithoutDisplay(const std::string& program, const std::string& args) {
    return Output("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quoted(program) + " " + args);
}

struct Program {
    std::string name, path;
};

std::vector<Program> Programs() {
    std::vector<Program> programs = {{"vantile-lines", VANTILE_LINES}};
#ifdef VANTILE_WINDOW
    programs.push_back({"vantile", VANTILE_WINDOW});
#endif
    return programs;
}

TEST(CommandDocs, ManPageListsTheOptionsOfHelp) {
    for (const Program& p : Programs()) {
        const std::set<std::string> help = HelpOptions(RunWithoutDisplay(p.path, "--help"));
        EXPECT_TRUE(help.count("--help") && help.count("--version")) << p.name;
        EXPECT_EQ(ManOptions(Slurp(VANTILE_PACKAGING_DIR "/" + p.name + ".1.scd")), help) << p.name;
    }
}

TEST(CommandDocs, VersionIsTheProjectVersionWithoutADisplay) {
    for (const Program& p : Programs())
        EXPECT_EQ(RunWithoutDisplay(p.path, "--version"), p.name + " " + vantile::kVersion + "\n") << p.name;
}

// The values of --format as the usage line gives them: "--format decimal|hex|c".
std::set<std::string> UsageFormats() {
    std::smatch m;
    const std::string help = RunWithoutDisplay(VANTILE_LINES, "--help");
    if (!std::regex_search(help, m, std::regex(R"(\[--format ([a-z|]+)\])"))) return {};
    std::set<std::string> formats;
    std::istringstream values(m[1].str());
    for (std::string v; std::getline(values, v, '|');) formats.insert(v);
    return formats;
}

TEST(CommandDocs, ManPageNamesEveryFormat) {
    const std::set<std::string> formats = UsageFormats();
    ASSERT_FALSE(formats.empty());
    // Under *--format*, each value is a doubly indented bold term.
    const std::string section = OptionsSection(Slurp(VANTILE_PACKAGING_DIR "/vantile-lines.1.scd"));
    const auto start = section.find("\n*--format*");
    ASSERT_NE(start, std::string::npos);
    const auto end = section.find("\n*", start + 1);
    EXPECT_EQ(Matches(section.substr(start, end - start), std::regex(R"(\n\t\*([a-z]+)\*\n)")), formats);
}

TEST(CommandDocs, CompletionOffersTheOptionsAndFormatsOfHelp) {
    EXPECT_EQ(AsSet(Complete({"vantile-lines", "--"})), HelpOptions(RunWithoutDisplay(VANTILE_LINES, "--help")));
    EXPECT_EQ(AsSet(Complete({"vantile-lines", "--format", ""})), UsageFormats());
}

// Bash splits a word at "=", so "--format=h" arrives as "--format", "=", "h".
TEST(CommandDocs, CompletionCases) {
    const Words formats = {"arduino", "c", "decimal", "hex", "json", "png", "spin"};
    Words indexes;
    for (int i = 0; i <= 15; ++i) indexes.push_back(std::to_string(i));
    std::sort(indexes.begin(), indexes.end());
    struct Case {
        Words words, reply;
    };
    const std::vector<Case> cases = {
        {{"vantile-lines", "--f"}, {"--format"}},
        {{"vantile-lines", "--colours", "--v"}, {"--version"}},
        {{"vantile-lines", "--format", "h"}, {"hex"}},
        {{"vantile-lines", "--format", "="}, formats},  // the cursor right after "="
        {{"vantile-lines", "--format", "=", "d"}, {"decimal"}},
        {{"vantile-lines", "--format", "j"}, {"json"}},
        {{"vantile-lines", "--re"}, {"--remap", "--remap-file"}},
        {{"vantile-lines", "--name", ""}, {}},
        {{"vantile-lines", "--name", "=", "s"}, {}},
        {{"vantile-lines", "--remap", "FFFFFF", "="}, indexes},
        {{"vantile-lines", "--remap", "ffffff", "=", "1"}, {"1", "10", "11", "12", "13", "14", "15"}},
        {{"vantile-lines", "--remap", "=", "0A0B0C", "=", "9"}, {"9"}},
        // The colour itself is the picture's: nothing to offer.
        {{"vantile-lines", "--remap", ""}, {}},
        {{"vantile-lines", "--remap", "="}, {}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        EXPECT_EQ(Complete(c.words), c.reply) << line;
    }
}

TEST(CommandDocs, CompletionOffersPngFilesAndFolders) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / ("vantile_completion_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "pictures");
    for (const char* name : {"a.png", "B.PNG", "notes.txt", "png", "--odd.png"}) std::ofstream(folder / name) << "x";
    EXPECT_EQ(Complete({"vantile-lines", ""}, folder), (Words{"--odd.png", "B.PNG", "a.png", "pictures"}));
    EXPECT_EQ(Complete({"vantile-lines", "--format", "hex", "p"}, folder), (Words{"pictures"}));
    // A remap file and the output are any file.
    EXPECT_EQ(Complete({"vantile-lines", "--remap-file", "n"}, folder), (Words{"notes.txt"}));
    EXPECT_EQ(Complete({"vantile-lines", "--output", "=", "n"}, folder), (Words{"notes.txt"}));
    // After "--" a word that starts with "-" is a file name too.
    EXPECT_EQ(Complete({"vantile-lines", "--", "--"}, folder), (Words{"--odd.png"}));
    fs::remove_all(folder);
}

}  // namespace
