// The command line of vantile-lines: what to read, how to re-map, how to print.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "colour/palette.h"
#include "preview/spin_image.h"

namespace vantile::cli {

enum class Format { kDecimal, kHex, kC, kJson, kArduino, kPng, kSpin };

// png and spin: a PNG file of one picture instead of text.
constexpr bool IsPictureFormat(Format format) { return format == Format::kPng || format == Format::kSpin; }

// One re-map: the entry shown as `hex` gets palette index `index`.
struct Remap {
    std::string hex;  // as typed
    TColor colour;
    int index;
    // From a --remap-file, which may serve many pictures: a picture without the
    // colour passes it over. A --remap's colour must be in the picture.
    bool from_file = false;
};

struct Options {
    std::vector<std::string> files;  // "-" for standard input
    bool colours = false;
    std::vector<Remap> remaps;  // every --remap-file's entries, then the --remaps, in order
    Format format = Format::kDecimal;
    std::string name;    // --name: the C array's or lines' name; empty for the file's own
    std::string output;  // --output: empty for standard output
    int spin_size = kDefaultSpinSize;     // --size, for --format spin
    double spin_hub = kDefaultSpinHub;    // --hub, for --format spin
    bool help = false;
    bool version = false;
};

// A command line that cannot be run; the text is the one-line reason.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name, reading any --remap-file;
// throws UsageError.
Options ParseOptions(std::span<const std::string_view> args);

// The re-maps of a --remap-file's text: one HEX=INDEX a line, "#" to the end of
// a line a comment, blank lines allowed; a bad line throws UsageError naming
// `file_name` and its line number.
std::vector<Remap> ParseRemapFile(std::string_view text, const std::string& file_name);

// The one-line synopsis shown with every usage error.
std::string UsageLine();

// The full --help text.
std::string HelpText();

}  // namespace vantile::cli
