#include "command_line.h"

#include <string_view>

#include "version.h"

namespace vantile {

StartOptions ParseStartArguments(int argc, char** argv) {
    StartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") options.help = true;
        else if (arg == "--version") options.version = true;
    }
    return options;
}

std::string StartHelpText() {
    return "Usage: vantile [--help] [--version] [FILE]\n"
           "Opens the Vantile window: load a PNG picture, give each of its colours one of the\n"
           "16 palette colours and copy out one line code per pixel row for 16-pixel LED lines.\n"
           "\n"
           "  FILE       a PNG to open as if chosen with Load; reloaded when saved\n"
           "  --help     show this text\n"
           "  --version  show the version\n"
           "\n"
           "Qt's standard options (-platform NAME, -display DISPLAY, ...) are passed to Qt.\n"
           "The command vantile-lines does the same without a window.\n";
}

std::string StartVersionText() { return std::string("vantile ") + kVersion + "\n"; }

}  // namespace vantile
