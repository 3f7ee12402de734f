// The window program's own arguments, read before Qt starts so that they need no display.
#pragma once

#include <string>

namespace vantile {

struct StartOptions {
    bool help = false;
    bool version = false;
};

// Picks out --help and --version; every other argument is left for Qt.
StartOptions ParseStartArguments(int argc, char** argv);

// The --help text.
std::string StartHelpText();

// The --version line.
std::string StartVersionText();

}  // namespace vantile
