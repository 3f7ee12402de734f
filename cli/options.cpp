/*
 * Turns the command's arguments into an Options value, or throws UsageError with the reason.
 * ParseOptions goes through the arguments once, checking values one by one with the small parsers,
 * and then checks how the options go together, so their order on the line does not matter there.
 * Re-maps from files and from the command line are gathered apart and joined at the end, files
 * first. The usage and help texts are kept here too.
 */
#include "options.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "pipeline/line_text.h"
#include "decimal_number.h"

namespace vantile::cli {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "HEX=INDEX": six hex digits as the colour list shows them, an index 0..15.
// `where` starts each complaint: the option, or a remap file's name and line.
Remap ParseRemap(std::string_view text, const std::string& where) {
    const auto equals = text.find('=');
    const std::string_view hex = text.substr(0, equals);
    // Without '=', hex is the whole text and the first test refuses it. Having exactly six hex
    // digits is also why the conversion further down goes unchecked.
    if (equals == std::string_view::npos || hex.size() != 6 ||
        !std::all_of(hex.begin(), hex.end(), IsHexDigit))
        throw UsageError(where + " wants HEX=INDEX with six hex digits, got '" + std::string(text) + "'");
    const std::string_view digits = text.substr(equals + 1);
    int index = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // from_chars stops at the first character it cannot use, so `end` must be the end of the text:
    // '1x' is refused, and so are '+3' and an empty index. '-1' is read as a number and fails the
    // range.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || index < 0 ||
        index > 15)
        throw UsageError(where + " index must be 0 to 15, got '" + std::string(digits) + "'");
    TColor colour = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), colour, 16);
    // '0000FF=12' gives colour 255 and index 12. The digits are kept as typed for the messages.
    return {std::string(hex), colour, index};
}

// '\r' counts as a blank, so a file with CR LF line ends reads the same. In ' 0000FF=3 ' the first
// kept character is at 1 and the last at 8, which makes 8 - 1 + 1 = 8 characters.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<Remap> ReadRemapFile(const std::string& file_name) {
    // Read with the system's calls: the C++ streams would bring their locales into
    // the command, and their set-up into every start.
    const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    // A failed open takes the same way out as a failed read: got is -1 and errno holds the cause.
    ssize_t got = fd < 0 ? -1 : 0;
    if (fd >= 0) {
        char block[4096];
        // A read broken off by a signal is tried again; the loop ends at the end of the file (0)
        // or on another error.
        while ((got = ::read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0) text.append(block, static_cast<std::size_t>(got));
        // close may set errno itself, and the message below needs the one from read.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    if (got < 0) throw UsageError("cannot read --remap-file " + file_name + ": " + std::strerror(errno));
    return ParseRemapFile(text, file_name);
}

Format ParseFormat(std::string_view text) {
    if (text == "decimal") return Format::kDecimal;
    if (text == "hex") return Format::kHex;
    if (text == "c") return Format::kC;
    if (text == "json") return Format::kJson;
    if (text == "arduino") return Format::kArduino;
    if (text == "png") return Format::kPng;
    if (text == "spin") return Format::kSpin;
    throw UsageError("--format must be decimal, hex, c, json, arduino, png or spin, got '" + std::string(text) + "'");
}

int ParseSpinSize(std::string_view text) {
    int size = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || size < kMinSpinSize ||
        size > kMaxSpinSize)
        throw UsageError("--size must be " + std::to_string(kMinSpinSize) + " to " + std::to_string(kMaxSpinSize) +
                         ", got '" + std::string(text) + "'");
    return size;
}

// '-0' passes the range test, as -0.0 >= 0 holds, so the return has to turn it into plain 0.
double ParseSpinHub(std::string_view text) {
    const std::optional<double> hub = ParseDecimal(text);
    if (!hub || !(*hub >= 0 && *hub <= kMaxSpinHub))
        throw UsageError("--hub must be 0 to 0.9, got '" + std::string(text) + "'");
    return *hub == 0 ? 0 : *hub;  // no -0
}

}  // namespace

// Cuts one line off the front of `text` per turn, so a last line without '\n' is read too, and a
// final '\n' makes no extra line.
std::vector<Remap> ParseRemapFile(std::string_view text, const std::string& file_name) {
    std::vector<Remap> remaps;
    int line_number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines are skipped, so a complaint gives the line's place in the
        // file.
        ++line_number;
        // The comment goes first, then the blanks it leaves: '0000FF=3 # rim' becomes '0000FF=3'.
        // Without a '#', find gives npos and the whole line stays.
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        remaps.push_back(ParseRemap(line, file_name + ":" + std::to_string(line_number) + ":"));
        // Lets the later steps pass over a colour the picture lacks, where one from --remap is a
        // usage failure.
        remaps.back().from_file = true;
    }
    return remaps;
}

Options ParseOptions(std::span<const std::string_view> args) {
    Options options;
    std::vector<Remap> file_remaps, remaps;
    bool only_files = false;
    bool format_given = false;
    std::string spin_given;  // the last of --size and --hub given
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone '-' is standard input, so it counts as a file, as an empty argument does. After
        // '--' the rest are files, even one spelled '--size'.
        if (only_files || arg == "-" || !arg.starts_with("-")) {
            options.files.emplace_back(arg);
            continue;
        }
        // --name=value and --name value both work for the options with a value.
        const auto equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        // Must be called at most once for an argument, as it may step i on to the next one.
        // '--size=40' gives '40' and leaves i; '--size 40' takes the next argument whatever it
        // looks like, so '--hub -1' reads '-1' as the hub, which is then refused. Only the first
        // '=' splits, so '--output=a=b' names the file 'a=b'.
        const auto value = [&]() -> std::string_view {
            if (equals != std::string_view::npos) return arg.substr(equals + 1);
            if (i + 1 == args.size()) throw UsageError(std::string(name) + " needs a value");
            return args[++i];
        };
        // Options without a value are matched on the whole argument, so '--help=x' ends up as an
        // unknown option.
        if (arg == "--") {
            only_files = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--colours") {
            options.colours = true;
        } else if (name == "--remap") {
            remaps.push_back(ParseRemap(value(), "--remap"));
        } else if (name == "--remap-file") {
            // Read at once, so a file that cannot be read is a usage error even when --help
            // follows.
            const auto more = ReadRemapFile(std::string(value()));
            file_remaps.insert(file_remaps.end(), more.begin(), more.end());
        } else if (name == "--format") {
            options.format = ParseFormat(value());
            format_given = true;
        } else if (name == "--size") {
            options.spin_size = ParseSpinSize(value());
            spin_given = "--size";
        } else if (name == "--hub") {
            options.spin_hub = ParseSpinHub(value());
            spin_given = "--hub";
        } else if (name == "--name") {
            options.name = value();
            if (options.name.empty() || CIdentifier(options.name) != options.name)
                throw UsageError("--name must be a C identifier, got '" + options.name + "'");
        } else if (name == "--output") {
            options.output = value();
            if (options.output.empty()) throw UsageError("--output needs a file name");
        } else {
            throw UsageError("unknown option '" + std::string(arg) + "'");
        }
    }
    // Help and version need no FILE and skip the checks below, but a bad argument anywhere on the
    // line has thrown by now.
    if (options.help || options.version) return options;
    // A remap file is the base that the command line's own re-maps refine.
    options.remaps = std::move(file_remaps);
    // Re-maps are applied in list order. With 0000FF=3 in a file and --remap 0000FF=5, the list
    // holds both with the 5 last, wherever the two options stood on the line.
    options.remaps.insert(options.remaps.end(), remaps.begin(), remaps.end());
    if (options.files.empty()) throw UsageError("no FILE given");
    if (std::count(options.files.begin(), options.files.end(), "-") > 1)
        throw UsageError("standard input (-) can be read only once");
    // The default format is decimal, so --name without --format is refused as well.
    if (!options.name.empty() && options.format != Format::kC && options.format != Format::kArduino)
        throw UsageError("--name needs --format c or arduino");
    if (!options.name.empty() && options.files.size() > 1)
        throw UsageError("--name names the array of one FILE; each of several is named after its file");
    if (options.colours && format_given && (options.format == Format::kC || options.format == Format::kJson || options.format == Format::kArduino))
        throw UsageError("--colours prints the colour list as text, not as --format c, json or arduino");
    // Tested after the loop, so --size may come before --format. For '--size 64 --hub 0.5' without
    // spin, the message names --hub, the last given.
    if (!spin_given.empty() && options.format != Format::kSpin) throw UsageError(spin_given + " needs --format spin");
    if (IsPictureFormat(options.format)) {
        const std::string format = options.format == Format::kPng ? "png" : "spin";
        if (options.colours) throw UsageError("--colours prints the colour list as text, not as --format " + format);
        if (options.files.size() > 1)
            throw UsageError("--format " + format + " makes the PNG of one FILE; run it once for each");
    }
    return options;
}

std::string UsageLine() {
    return "Usage: vantile-lines [--colours] [--remap-file FILE]... [--remap HEX=INDEX]... "
           "[--format decimal|hex|c|json|arduino|png|spin] [--size PX] [--hub F] [--name NAME] [--output FILE] FILE|-...";
}

// The limits and defaults are plain text here, while the complaint about --size takes its limits
// from the constants. A changed limit must be changed here too, and for --hub also in its
// complaint, which spells out 0.9.
std::string HelpText() {
    return UsageLine() +
           "\n"
           "Loads each PNG picture in turn, keeps its left 16 columns and prints one line code per\n"
           "pixel row, exactly as the Vantile window's text pane shows them.\n"
           "\n"
           "  FILE                the PNG file; - reads it from standard input. Several FILEs give\n"
           "                      a block each, after a \"# FILE\" line in decimal and hex\n"
           "  --colours           print the colour list (\"BBGGRR - index\") instead of the codes\n"
           "  --remap-file FILE   read re-maps from FILE: one HEX=INDEX a line, # comments, blank\n"
           "                      lines; applied before any --remap, and a colour that a picture\n"
           "                      lacks is passed over; repeatable\n"
           "  --remap HEX=INDEX   give the colour entry shown as HEX the palette index INDEX (0 to 15),\n"
           "                      as a swatch click does; repeatable, applied in order\n"
           "  --format FORMAT     decimal (default): signed decimal codes, as the text pane holds them\n"
           "                      hex: the 16 upper-case hex digits of each code\n"
           "                      c: a C/C++ int64_t array of the codes for each FILE, named after\n"
           "                      its file (vantile_lines for standard input)\n"
           "                      json: an object for each FILE (an array of them for several):\n"
           "                      file, width, height, colours, codes (decimal strings), hex\n"
           "                      arduino: a header of the codes for the Vantile Arduino library,\n"
           "                      in flash on AVR; named as for c\n"
           "                      png: the mapped picture as a PNG, 16 x height in palette colours\n"
           "                      spin: a PNG of the picture as the spinning line shows it: row\n"
           "                      0 points up, the rows follow clockwise, column 0 at the rim\n"
           "                      png and spin take one FILE and write no PNG to a terminal\n"
           "  --size PX           the spin's width and height, 16 to 8192 pixels (default 512)\n"
           "  --hub F             the spin's hub radius as a share of its radius, 0 to 0.9\n"
           "                      (default 0.25)\n"
           "  --name NAME         the C array's name, for one FILE with --format c or arduino\n"
           "  --output FILE       write to FILE, which appears whole or not at all: the old FILE\n"
           "                      stays untouched when anything fails (a pipe or device is\n"
           "                      written as the text comes); links are followed and kept, a\n"
           "                      hard link is split. A FILE in a folder you may not write is\n"
           "                      written in place once the whole output is ready\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "Exit status: 0 on success, 1 when a picture cannot be loaded (the first failure stops the\n"
           "run) or the output cannot be written, 2 for a usage error.\n"
           "\n"
           "Codes go out as the rows are decoded. On standard output, a picture that fails part\n"
           "way after its first 64 KiB of text may leave the text of the rows before the fault\n"
           "printed; with --output FILE nothing of a failed run is kept.\n";
}

}  // namespace vantile::cli
