#include "options.h"

#include <algorithm>
#include <charconv>

namespace vantile::cli {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "HEX=INDEX": six hex digits as the colour list shows them, an index 0..15.
Remap ParseRemap(std::string_view text) {
    const auto equals = text.find('=');
    const std::string_view hex = text.substr(0, equals);
    if (equals == std::string_view::npos || hex.size() != 6 ||
        !std::all_of(hex.begin(), hex.end(), IsHexDigit))
        throw UsageError("--remap wants HEX=INDEX with six hex digits, got '" + std::string(text) + "'");
    const std::string_view digits = text.substr(equals + 1);
    int index = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || index < 0 ||
        index > 15)
        throw UsageError("--remap index must be 0 to 15, got '" + std::string(digits) + "'");
    TColor colour = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), colour, 16);
    return {std::string(hex), colour, index};
}

Format ParseFormat(std::string_view text) {
    if (text == "decimal") return Format::kDecimal;
    if (text == "hex") return Format::kHex;
    if (text == "c") return Format::kC;
    throw UsageError("--format must be decimal, hex or c, got '" + std::string(text) + "'");
}

}  // namespace

Options ParseOptions(std::span<const std::string_view> args) {
    Options options;
    std::vector<std::string_view> files;
    bool only_files = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (only_files || arg == "-" || !arg.starts_with("-")) {
            files.push_back(arg);
            continue;
        }
        // --name=value and --name value both work for the options with a value.
        const auto equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto value = [&]() -> std::string_view {
            if (equals != std::string_view::npos) return arg.substr(equals + 1);
            if (i + 1 == args.size()) throw UsageError(std::string(name) + " needs a value");
            return args[++i];
        };
        if (arg == "--") {
            only_files = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--colours") {
            options.colours = true;
        } else if (name == "--remap") {
            options.remaps.push_back(ParseRemap(value()));
        } else if (name == "--format") {
            options.format = ParseFormat(value());
        } else {
            throw UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    if (options.help || options.version) return options;
    if (files.empty()) throw UsageError("no FILE given");
    if (files.size() > 1) throw UsageError("one FILE only, got '" + std::string(files[1]) + "' too");
    options.file = std::string(files[0]);
    return options;
}

std::string UsageLine() {
    return "Usage: vantile-lines [--colours] [--remap HEX=INDEX]... [--format decimal|hex|c] FILE|-";
}

std::string HelpText() {
    return UsageLine() +
           "\n"
           "Loads a PNG picture, keeps its left 16 columns and prints one line code per pixel row,\n"
           "exactly as the Vantile window's text pane shows them.\n"
           "\n"
           "  FILE               the PNG file; - reads it from standard input\n"
           "  --colours          print the colour list (\"BBGGRR - index\") instead of the codes\n"
           "  --remap HEX=INDEX  give the colour entry shown as HEX the palette index INDEX (0 to 15),\n"
           "                     as a swatch click does; repeatable, applied in order\n"
           "  --format FORMAT    decimal (default): signed decimal codes, as the text pane holds them\n"
           "                     hex: the 16 upper-case hex digits of each code\n"
           "                     c: a C/C++ int64_t array of the codes\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "Exit status: 0 on success, 1 when the picture cannot be loaded, 2 for a usage error.\n";
}

}  // namespace vantile::cli
