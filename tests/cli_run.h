// Running the built vantile-lines as a script would: its stdout, stderr and exit status.
#pragma once

#include <string>
#include <vector>

#include "tests/support/png_writer.h"

namespace clitest {

struct Outcome {
    int status;  // -1 when the process did not exit
    std::string out;
    std::string err;
    int signal = 0;  // the signal that ended it, for Spawn
};

// Per process: CTest runs the cases of a file in parallel.
std::string TempPath(const std::string& name);

std::string Quoted(const std::string& s);
std::string Slurp(const std::string& path);
std::string WriteFile(const std::string& name, const pngtest::Bytes& bytes);
std::string WriteText(const std::string& name, const std::string& text);

// The command's path, quoted for the shell.
std::string Lines();

// Runs `script` in sh with stdin from `input`; a redirection inside the script
// wins over the capture of its stdout.
Outcome RunScript(const std::string& script, const std::string& input = "/dev/null");

// Runs the command with `args` (shell words, quoted by the caller).
Outcome RunCommand(const std::string& args, const std::string& input = "/dev/null");

// Runs the command with `args` on the given descriptors (-1: closed), SIGPIPE
// ignored or at its default; stderr captured.
Outcome Spawn(const std::vector<std::string>& args, int in_fd, int out_fd, bool ignore_sigpipe);

// The names in `folder`, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// Row 0: red in columns 0..7, white in 8..15; row 1: black.
std::string TwoRowFile();

}  // namespace clitest
