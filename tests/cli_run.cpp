/*
 * Runs the command for tests, through the shell or by fork and exec, and hands back its exit
 * status and captured output. The files it writes share a prefix that holds the process id, and a
 * static object's destructor removes whatever carries that prefix when the process exits normally.
 * RunCommand only builds a shell line for RunScript; Spawn goes without a shell, so that the
 * caller decides on the descriptors and on SIGPIPE.
 */
#include "cli_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace clitest {

namespace {

// The underscore after the pid keeps process 12 from matching, and removing, the files of process
// 123.
std::string TempPrefix() { return "vantile_cli_" + std::to_string(::getpid()) + "_"; }

// The files and folders a test process made go with it. A forked child has a pid of its
// own, so it leaves its parent's alone.
struct TempFilesRemoval {
    ~TempFilesRemoval() {
        const std::string prefix = TempPrefix();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(testing::TempDir(), error)) {
            if (entry.path().filename().string().starts_with(prefix)) std::filesystem::remove_all(entry.path(), error);
        }
    }
} temp_files_removal;

}  // namespace

std::string TempPath(const std::string& name) { return testing::TempDir() + TempPrefix() + name; }

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WriteFile(const std::string& name, const pngtest::Bytes& bytes) {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string WriteText(const std::string& name, const std::string& text) {
    return WriteFile(name, pngtest::Bytes(text.begin(), text.end()));
}

std::string Lines() { return Quoted(VANTILE_LINES); }

Outcome RunScript(const std::string& script, const std::string& input) {
    // Files of each run's own: a test may run scripts side by side.
    static std::atomic<unsigned> runs{0};
    const std::string run = std::to_string(runs++);
    const std::string out = TempPath("stdout_" + run), err = TempPath("stderr_" + run);
    // The braces make the redirections cover the whole script, not just its last command; the
    // newline ends that command, as the closing brace needs.
    const std::string command = "{ " + script + "\n} <" + Quoted(input) + " >" + Quoted(out) + " 2>" + Quoted(err);
    const int raw = std::system(command.c_str());
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return outcome;
}

Outcome RunCommand(const std::string& args, const std::string& input) {
    return RunScript(Lines() + " " + args, input);
}

Outcome Spawn(const std::vector<std::string>& args, int in_fd, int out_fd, bool ignore_sigpipe) {
    // One name for every call, truncated each time, so Spawn calls within a process must not
    // overlap.
    const std::string err = TempPath("stderr");
    // Borrows the strings of `args`, and is built before the fork so that the child need not
    // allocate.
    std::vector<char*> argv{const_cast<char*>(VANTILE_LINES)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err_fd, 2);
        // Comes after the stderr file is opened: open takes the lowest free descriptor, so with 0
        // closed first that file would become the command's stdin.
        in_fd < 0 ? ::close(0) : ::dup2(in_fd, 0);
        out_fd < 0 ? ::close(1) : ::dup2(out_fd, 1);
        // An ignored signal stays ignored across exec, so this setting reaches the command.
        std::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // Status 127 can also mean that exec failed in the child.
    Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", Slurp(err)};
    if (WIFSIGNALED(raw)) outcome.signal = WTERMSIG(raw);
    return outcome;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string TwoRowFile() {
    return WriteFile("two_rows.png", pngtest::MakePng(pngtest::RgbImage(16, 2, [](std::uint32_t x, std::uint32_t y) {
                         return y == 1 ? 0x000000u : x < 8 ? 0xFF0000u : 0xFFFFFFu;
                     })));
}

}  // namespace clitest
