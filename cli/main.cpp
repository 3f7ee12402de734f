// vantile-lines: the window's pipeline on one file, for scripts and batch use.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "colour_map.h"
#include "failures.h"
#include "load_picture.h"
#include "options.h"
#include "output.h"
#include "stages.h"
#include "version.h"

namespace {

using namespace vantile;

constexpr int kExitLoadFailed = 1;
constexpr int kExitUsage = 2;

void Write(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

int UsageFailure(const std::string& reason) {
    Write(stderr, "vantile-lines: " + reason + "\n" + cli::UsageLine() + "\n");
    return kExitUsage;
}

// Standard input read whole; the decoder then runs over memory.
std::vector<std::uint8_t> ReadStandardInput() {
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[64 * 1024];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) bytes.insert(bytes.end(), block, block + n);
    return bytes;
}

int Run(const cli::Options& options) {
    const Picture source = options.file == "-" ? LoadSourcePictureFromMemory(ReadStandardInput())
                                               : LoadSourcePicture(options.file);
    ColourMap map;
    CollectColours(source, map);
    for (const cli::Remap& remap : options.remaps) {
        const int position = map.PositionOf(remap.colour);
        if (position < 0) return UsageFailure("no colour entry " + remap.hex + " in this picture");
        map.RemapEntry(position, remap.index);
    }
    if (options.colours) {
        Write(stdout, cli::ColoursText(map));
        return 0;
    }
    const auto codes = EncodeLines(MapPicture(source, map));
    if (codes) Write(stdout, cli::FormatLines(*codes, options.format));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    cli::Options options;
    try {
        options = cli::ParseOptions(args);
    } catch (const cli::UsageError& e) {
        return UsageFailure(e.what());
    }
    if (options.help) {
        Write(stdout, cli::HelpText());
        return 0;
    }
    if (options.version) {
        Write(stdout, std::string("vantile-lines ") + vantile::kVersion + "\n");
        return 0;
    }
    // The one place a failure is caught: it is shown as the window would show it.
    try {
        return Run(options);
    } catch (const vantile::Exception& e) {
        Write(stderr, MessageForDisplay(e.Message()) + "\n");
    } catch (const std::bad_alloc&) {
        Write(stderr, MessageForDisplay(EOutOfMemory().Message()) + "\n");
    }
    return kExitLoadFailed;
}
