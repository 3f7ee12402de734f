// vantile-lines on the streams a script gives it: full disks, closed and broken
// outputs, endless inputs, named pipes, and --output's all-or-nothing file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pipeline/failures.h"
#include "tests/support/png_failure_texts.h"
#include "cli_run.h"

using namespace clitest;

namespace {

const std::string kCodes = "-1229782942255939584\n-1\n";

TEST(CliOutput, UnwritableOutputExitsOneWithTheReason) {
    const std::string file = Quoted(TwoRowFile());
    struct Case {
        std::string script, reason;
    };
    const std::vector<Case> cases = {
        {Lines() + " " + file + " >/dev/full", "No space left on device"},
        {Lines() + " --colours " + file + " >/dev/full", "No space left on device"},
        {Lines() + " --format c " + file + " >/dev/full", "No space left on device"},
        {Lines() + " --format json " + file + " " + file + " >/dev/full", "No space left on device"},
        {Lines() + " --help >/dev/full", "No space left on device"},
        {Lines() + " --version >/dev/full", "No space left on device"},
        {Lines() + " " + file + " >&-", "Bad file descriptor"},
        // With standard output closed the input is opened as the lowest free
        // descriptor; the codes must still not go into it.
        {Lines() + " - <" + file + " >&-", "Bad file descriptor"},
        {Lines() + " --help >&-", "Bad file descriptor"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunScript(c.script);
        EXPECT_EQ(run.status, 1) << c.script;
        EXPECT_EQ(run.err, "vantile-lines: cannot write output: " + c.reason + "\n") << c.script;
    }
}

// A reader that has gone: with SIGPIPE ignored the write fails and is told; at
// its default the signal ends the command, as it ends other tools.
TEST(CliOutput, BrokenPipe) {
    const std::string file = TwoRowFile();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const Outcome ignored = Spawn({file}, 0, ends[1], true);
    EXPECT_EQ(ignored.status, 1);
    EXPECT_EQ(ignored.err, "vantile-lines: cannot write output: Broken pipe\n");
    const Outcome by_default = Spawn({file}, 0, ends[1], false);
    EXPECT_EQ(by_default.signal, SIGPIPE);
    ::close(ends[1]);
}

// A PNG followed by endless bytes is done at IEND; endless bytes that are no PNG
// fail at the signature. Reading standard input whole would never end.
TEST(CliInput, StandardInputIsReadUpToIendOnly) {
    const std::string file = Quoted(TwoRowFile());
    const Outcome png = RunScript("cat " + file + " /dev/zero | timeout 120 " + Lines() + " -");
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.out, kCodes);
    const Outcome zeros = RunScript("head -c 1G /dev/zero | timeout 120 " + Lines() + " -");
    EXPECT_EQ(zeros.status, 1);
    EXPECT_EQ(zeros.err, vantile::MessageForDisplay(vantile::EPNGInvalidFileHeader().Message()) + "\n");
    // A pipe and a redirected file give the same.
    const Outcome piped = RunScript("cat " + file + " | " + Lines() + " -");
    EXPECT_EQ(piped.out, kCodes);
    EXPECT_EQ(piped.status, 0);
}

// The command waits for a named pipe's writer, as any reader does, so it may be
// started first. (The window's load refuses a pipe without a writer instead.)
TEST(CliInput, NamedPipeWaitsForItsWriter) {
    const std::string fifo = TempPath("pipe");
    const std::string out = TempPath("fifo_out");
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string png = Slurp(TwoRowFile());

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::freopen(out.c_str(), "w", stdout);
        ::execl(VANTILE_LINES, VANTILE_LINES, fifo.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Give the command time to start; a reader that did not wait has ended by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Opened without blocking, which succeeds only once a reader is there: the
    // command may still be starting (slowly, under a sanitizer).
    int raw = 0;
    int writer = -1;
    for (int tries = 0; writer < 0 && tries < 1000; ++tries) {
        ASSERT_EQ(::waitpid(pid, &raw, WNOHANG), 0) << "ended before a writer came: " << Slurp(out);
        writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(writer, 0) << std::strerror(errno);
    ::fcntl(writer, F_SETFL, 0);
    EXPECT_EQ(::write(writer, png.data(), png.size()), static_cast<ssize_t>(png.size()));
    ::close(writer);
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    EXPECT_EQ(Slurp(out), kCodes);
    std::remove(fifo.c_str());
}

// The codes go out as the rows are decoded, a file's text held back until its load
// ends or a block of it has gathered: a tall picture that fails part way leaves the
// rows before the fault printed, with the failure told as ever; a small one prints
// nothing, and --output FILE keeps nothing of the run.
TEST(CliOutput, PictureFailingPartWay) {
    // 15 greys, so that the codes differ from row to row; IDATs of 4 KiB, as encoders
    // write them, so that the cut lies in a late one.
    const pngtest::Bytes tall = pngtest::MakePng(
        pngtest::RgbImage(16, 20000, [](std::uint32_t x, std::uint32_t y) { return (x + y * 7 + y / 5) % 15 * 0x111111u; }),
        {.idat_sizes = std::vector<std::size_t>(200, 4096)});
    const pngtest::Bytes small = pngtest::MakePng(pngtest::RgbImage(16, 40, [](std::uint32_t x, std::uint32_t y) {
        return x * 0x0F0000u + y * 0x000301u;
    }));
    const auto cut = [](const pngtest::Bytes& file) {
        return pngtest::Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * 4 / 5));
    };
    const std::string tall_file = Quoted(WriteFile("tall.png", tall));
    const std::string tall_cut = Quoted(WriteFile("tall_cut.png", cut(tall)));
    const std::string small_file = Quoted(WriteFile("small.png", small));
    const std::string small_cut_path = WriteFile("small_cut.png", cut(small));
    const std::string small_cut = Quoted(small_cut_path);
    const std::string told = vantile::MessageForDisplay(pngtest::Outcome(cut(tall))) + "\n";
    ASSERT_NE(pngtest::Outcome(cut(tall)), "loaded");

    for (const std::string format : {"decimal", "hex", "c --name lines", "arduino --name lines"}) {
        SCOPED_TRACE(format);
        const Outcome whole = RunCommand("--format " + format + " " + tall_file);
        ASSERT_EQ(whole.status, 0) << whole.err;
        const Outcome part = RunCommand("--format " + format + " " + tall_cut);
        EXPECT_EQ(part.status, 1);
        EXPECT_EQ(part.err, told);
        EXPECT_GE(part.out.size(), 64u * 1024);
        EXPECT_LT(part.out.size(), whole.out.size());
        EXPECT_TRUE(part.out == whole.out.substr(0, part.out.size())) << "not the start of the whole text";
        EXPECT_TRUE(part.out.ends_with('\n'));
    }
    // What waits for the end of the file prints nothing of it.
    for (const std::string options : {"--format json", "--colours", "--remap 000000=1"}) {
        const Outcome part = RunCommand(options + " " + tall_cut);
        EXPECT_EQ(part.status, 1) << options;
        EXPECT_EQ(part.err, told) << options;
        EXPECT_EQ(part.out, "") << options;
    }

    const std::string small_told = vantile::MessageForDisplay(pngtest::Outcome(cut(small))) + "\n";
    for (const std::string options : {"", "--format hex", "--format c", "--format arduino", "--format json", "--colours"}) {
        SCOPED_TRACE(options);
        const Outcome alone = RunCommand(options + " " + small_cut);
        EXPECT_EQ(alone.status, 1);
        EXPECT_EQ(alone.err, small_told);
        EXPECT_EQ(alone.out, "");
        // After a good file, that file's text alone.
        const Outcome after = RunCommand(options + " " + small_file + " " + small_cut);
        const Outcome both = RunCommand(options + " " + small_file + " " + small_file);
        EXPECT_EQ(after.status, 1);
        EXPECT_EQ(after.err, small_cut_path + ": " + small_told);
        EXPECT_FALSE(after.out.empty());
        EXPECT_TRUE(after.out == both.out.substr(0, after.out.size())) << after.out;
        EXPECT_LT(after.out.size(), both.out.size());
    }

    const std::string target = TempPath("part_way.txt");
    WriteText("part_way.txt", "old\n");
    const Outcome into = RunCommand("--output " + Quoted(target) + " " + tall_file + " " + tall_cut);
    EXPECT_EQ(into.status, 1);
    EXPECT_EQ(Slurp(target), "old\n");
}

// --output replaces the file whole, with the mode of a new file or the one it
// replaces, or leaves it as it was; no temporary file stays behind either way.
TEST(CliOutput, OutputFileAppearsWholeOrNotAtAll) {
    const std::string folder = TempPath("out_dir");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string target = folder + "/lines.h";
    const std::string good = Quoted(TwoRowFile());
    const std::string broken = Quoted(WriteText("broken.png", "not a png"));

    const Outcome first = RunScript("umask 022; " + Lines() + " --output " + Quoted(target) + " " + good);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(Slurp(target), kCodes);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    EXPECT_EQ(RunScript("umask 022; " + Lines() + " --output " + Quoted(target) + " " + good).status, 0);
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // a private header stays private

    struct Case {
        std::string args;
        int status;
    };
    const std::vector<Case> failures = {
        {"--format c " + good + " " + broken, 1},      // the second file fails after the first was written
        {"--remap 123456=1 " + good, 2},                // a usage error found after the load
        {"--format hex " + broken, 1},
    };
    for (const Case& c : failures) {
        const Outcome run = RunCommand("--output=" + Quoted(target) + " " + c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(Slurp(target), kCodes) << c.args;
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"lines.h"}) << c.args;
    }

    const Outcome replaced = RunCommand("--format hex --output " + Quoted(target) + " " + good);
    EXPECT_EQ(replaced.status, 0);
    EXPECT_EQ(Slurp(target), "EEEEEEEE00000000\nFFFFFFFFFFFFFFFF\n");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"lines.h"});

    // Places that cannot be written name the output file and the reason.
    const Outcome no_folder = RunCommand("--output " + Quoted(folder + "/none/lines.h") + " " + good);
    EXPECT_EQ(no_folder.status, 1);
    EXPECT_EQ(no_folder.err, "vantile-lines: cannot write output: " + folder + "/none/lines.h: No such file or directory\n");
    std::filesystem::create_directory(folder + "/sub");
    const Outcome onto_folder = RunCommand("--output " + Quoted(folder + "/sub") + " " + good);
    EXPECT_EQ(onto_folder.status, 1);
    EXPECT_EQ(onto_folder.err, "vantile-lines: cannot write output: " + folder + "/sub: Is a directory\n");
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"lines.h", "sub"}));
    std::filesystem::remove_all(folder);
}

// A named pipe, a device or a link given to --output is written through, as a
// shell's redirection writes; only the plain file at the end of a link is
// replaced, and the link stays.
TEST(CliOutput, OutputWritesThroughPipesDevicesAndLinks) {
    const std::string folder = TempPath("through_dir");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string good = Quoted(TwoRowFile());
    const std::string broken = Quoted(WriteText("through_broken.png", "not a png"));
    const auto is_link = [](const std::string& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    };

    const std::string fifo = folder + "/lines.fifo";
    const std::string got = TempPath("through_got");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Outcome piped = RunScript("timeout 20 cat " + Quoted(fifo) + " >" + Quoted(got) + " & " + Lines() +
                                    " --output " + Quoted(fifo) + " " + good + "; s=$?; wait; exit $s");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(Slurp(got), kCodes);
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // A run that fails still lets the pipe's reader see the end.
    const Outcome unfed = RunScript("timeout 20 cat " + Quoted(fifo) + " >" + Quoted(got) + " & " + Lines() +
                                    " --output " + Quoted(fifo) + " " + broken + "; s=$?; wait $!; echo cat $?; exit $s");
    EXPECT_EQ(unfed.status, 1);
    EXPECT_EQ(unfed.out, "cat 0\n");

    const std::string null_link = folder + "/null.h";
    ASSERT_EQ(::symlink("/dev/null", null_link.c_str()), 0);
    const Outcome nulled = RunCommand("--output " + Quoted(null_link) + " " + good);
    EXPECT_EQ(nulled.status, 0) << nulled.err;
    EXPECT_TRUE(is_link(null_link));

    const std::string target = folder + "/target.h", link = folder + "/link.h";
    std::ofstream(target) << "old\n";
    ASSERT_EQ(::symlink("target.h", link.c_str()), 0);
    const Outcome linked = RunCommand("--output " + Quoted(link) + " " + good);
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(is_link(link));
    EXPECT_EQ(Slurp(target), kCodes);
    const Outcome failed = RunCommand("--format hex --output " + Quoted(link) + " " + broken);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(is_link(link));
    EXPECT_EQ(Slurp(target), kCodes);
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"lines.fifo", "link.h", "null.h", "target.h"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
