// The window program's own arguments, read before Qt starts so that they need no display.
#pragma once

#include <optional>
#include <string>

namespace vantile {

struct StartOptions {
    bool help = false;
    bool version = false;
    // FILE as the file system names it, bytes unchanged (it need not be UTF-8).
    std::optional<std::string> file;
    // Why the arguments are refused ("unknown option '--bogus'"); empty when they are not.
    std::string usage_error;
};

// Reads --help, --version and FILE, and steps over Qt's own options (with their
// values), which Qt takes out later. Anything else is a usage error, and so is a
// second FILE: the window shows one picture.
StartOptions ParseStartArguments(int argc, const char* const* argv);

// The one-line synopsis that a usage error ends with.
std::string StartUsageLine();

// The --help text.
std::string StartHelpText();

// The --version line.
std::string StartVersionText();

}  // namespace vantile
