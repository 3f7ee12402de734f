/*
 * Sorts the arguments into a StartOptions in one pass from left to right and builds the usage,
 * help and version texts. The program's own options set a flag, Qt's options are stepped over, and
 * an argument without a leading dash is the FILE. A fault does not end the pass; its reason is
 * left in usage_error for the caller to act on.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "version.h"

namespace vantile {

namespace {
// The options that QGuiApplication, QApplication and the xcb platform take out of the
// arguments, each written with one dash; Qt also takes them with two.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-geometry",
    "-qwindowtitle", "-title", "-qwindowicon", "-icon", "-session", "-style", "-stylesheet",
    "-display", "-name", "-visual"};
// These stand alone, so the argument after one is parsed as usual.
constexpr std::array<std::string_view, 6> kQtFlags = {"-reverse", "-testability", "-widgetcount",
                                                      "-nograb", "-dograb", "-sync"};
// Those that also take their value after "=".
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view option) {
    return std::find(names.begin(), names.end(), option) != names.end();
}

bool StartsAmong(std::string_view option) {
    return std::any_of(kQtOptionsWithEquals.begin(), kQtOptionsWithEquals.end(),
                       [option](std::string_view prefix) { return option.starts_with(prefix); });
}
}  // namespace

StartOptions ParseStartArguments(int argc, const char* const* argv) {
    StartOptions options;
    // Keeps the first reason and drops later ones. The text must not be empty, since an empty
    // usage_error means that the arguments were accepted.
    const auto refuse = [&](std::string reason) {
        if (options.usage_error.empty()) options.usage_error = std::move(reason);
    };
    const auto take_file = [&](std::string_view file) {
        if (options.file)
            refuse("one FILE at a time: '" + std::string(file) + "' would not be opened");
        else
            options.file = std::string(file);
    };
    // Set by "--"; after it even "-x.png" or "--help" is a file name.
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An empty argument has no dash either and so counts as a FILE.
        if (only_files || !arg.starts_with('-')) {
            take_file(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        // Takes off one of two dashes so that one table serves both spellings: "--platform" is
        // looked up as "-platform".
        const std::string_view qt = arg.starts_with("--") ? arg.substr(1) : arg;
        // "-style=fusion" holds its value itself, so one argument is passed over; "-style fusion"
        // falls through to the next test, which passes over two.
        if (Among(kQtFlags, qt) || StartsAmong(qt)) continue;
        if (Among(kQtOptionsWithValue, qt)) {
            // The value is skipped unread: in "-title --help" the second word is a title, not a
            // request for help. When the option comes last there is nothing to skip, and the
            // increment merely ends the loop.
            if (i + 1 == argc) refuse("option '" + std::string(arg) + "' needs a value");
            ++i;
            continue;
        }
        refuse(arg == "-" ? std::string("no standard input (-) for the window: name a FILE")
                          : "unknown option '" + std::string(arg) + "'");
    }
    return options;
}

std::string StartUsageLine() { return "Usage: vantile [--help] [--version] [FILE]"; }

std::string StartHelpText() {
    return StartUsageLine() +
           "\n"
           "Opens the Vantile window: load a PNG picture, give each of its colours one of the\n"
           "16 palette colours and copy out one line code per pixel row for 16-pixel LED lines.\n"
           "\n"
           "  FILE       a PNG to open as if chosen with Load; reloaded when saved\n"
           "  --help     show this text\n"
           "  --version  show the version\n"
           "\n"
           "Qt's standard options (-platform NAME, -display DISPLAY, ...) are passed to Qt.\n"
           "An unknown option or a second FILE is a usage error (exit status 2, no window).\n"
           "The command vantile-lines does the same without a window.\n";
}

std::string StartVersionText() { return std::string("vantile ") + kVersion + "\n"; }

}  // namespace vantile
