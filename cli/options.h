// The command line of vantile-lines: what to read, how to re-map, how to print.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "palette.h"

namespace vantile::cli {

enum class Format { kDecimal, kHex, kC };

// One --remap: the entry shown as `hex` gets palette index `index`.
struct Remap {
    std::string hex;  // as typed
    TColor colour;
    int index;
};

struct Options {
    std::string file;  // "-" for standard input
    bool colours = false;
    std::vector<Remap> remaps;  // in the order given
    Format format = Format::kDecimal;
    bool help = false;
    bool version = false;
};

// A command line that cannot be run; the text is the one-line reason.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name; throws UsageError.
Options ParseOptions(std::span<const std::string_view> args);

// The one-line synopsis shown with every usage error.
std::string UsageLine();

// The full --help text.
std::string HelpText();

}  // namespace vantile::cli
