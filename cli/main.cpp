// vantile-lines: the window's pipeline on PNG files, for scripts and build systems.
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "colour/colour_map.h"
#include "pipeline/failures.h"
#include "pipeline/line_text.h"
#include "pipeline/load_picture.h"
#include "pipeline/png_source.h"
#include "pipeline/stages.h"
#include "failure_report.h"
#include "file_rows.h"
#include "options.h"
#include "output.h"
#include "output_file.h"
#include "png_file.h"
#include "version.h"

namespace {

using namespace vantile;

constexpr int kExitUsage = 2;

int UsageFailure(const std::string& reason) {
    cli::Tell("vantile-lines: " + reason + "\n" + cli::UsageLine() + "\n");
    return kExitUsage;
}

// A named pipe is waited on, as any reader does; standard input streams through
// the same source, so it is read up to IEND and no further.
LoadedPicture Load(const std::string& file) {
    if (file == "-") {
        FileSource source(STDIN_FILENO);
        return LoadPicture(source);
    }
    FileSource source(file, FileSource::PipeOpen::kWaitForWriter);
    return LoadPicture(source);
}

// Each file's C array is named after it; a name met before gets a number.
std::vector<std::string> ArrayNames(const cli::Options& options) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& file : options.files) {
        const std::string base = !options.name.empty() ? options.name : file == "-" ? "vantile_lines" : CIdentifier(file);
        std::string name = base;
        for (int n = 2; !taken.insert(name).second; ++n) name = base + "_" + std::to_string(n);
        names.push_back(name);
    }
    return names;
}

void LoadRowsOf(const std::string& file, LineRows& rows) {
    if (file == "-") {
        FileSource source(STDIN_FILENO);
        return LoadRows(source, rows);
    }
    FileSource source(file, FileSource::PipeOpen::kWaitForWriter);
    LoadRows(source, rows);
}

// `current` names the file being loaded, for the failure that may end the run.
int Run(const cli::Options& options, std::string& current) {
    const KeepDecoderBuffers keep;
    cli::OutputFile output(options.output);
    const bool several = options.files.size() > 1;
    cli::Printer printer(options.format, options.colours, several);
    cli::TextBlocks out(output);
    const std::vector<std::string> names = ArrayNames(options);
    for (std::size_t f = 0; f < options.files.size(); ++f) {
        current = options.files[f];
        if (cli::IsPictureFormat(options.format)) {
            // A picture file needs the whole picture.
            LoadedPicture loaded = Load(current);
            if (options.remaps.empty()) {
                output.Write(cli::PictureFile(options, MapCollected(loaded.picture).picture));
                continue;
            }
            ColourMap map;
            CollectColours(loaded.picture, map);
            for (const cli::Remap& remap : options.remaps) {
                const int position = map.PositionOf(remap.colour);
                if (position >= 0) {
                    map.RemapEntry(position, remap.index);
                } else if (!remap.from_file) {
                    return UsageFailure("no colour entry " + remap.hex + " in " + (several ? current : "this picture"));
                }
            }
            output.Write(cli::PictureFile(options, MapPicture(loaded.picture, map)));
            continue;
        }
        // The text is made as the rows come; nothing is written before the first
        // file has loaded, unless its text runs past a block.
        cli::FileRows rows(options, printer, out, current, names[f], f == 0 ? printer.Opening() : std::string());
        LoadRowsOf(current, rows);
        if (const auto failure = rows.Finish()) return UsageFailure(*failure);
    }
    out.Text() += printer.Closing();
    out.Flush();
    output.Commit();
    return 0;
}

void Print(const std::string& text) {
    cli::OutputFile out("");
    out.Write(text);
}

}  // namespace

int main(int argc, char** argv) {
    cli::ReserveStandardDescriptors();
    std::vector<std::string_view> args(argv + 1, argv + argc);
    cli::Options options;
    try {
        options = cli::ParseOptions(args);
    } catch (const cli::UsageError& e) {
        return UsageFailure(e.what());
    }
    // As gzip, binary data is not sent to a terminal.
    if (cli::IsPictureFormat(options.format) && !options.help && !options.version && options.output.empty() &&
        ::isatty(STDOUT_FILENO))
        return UsageFailure("a PNG is not written to a terminal; give --output FILE or redirect standard output");
    // The one place a failure is caught: a load failure is shown as the window
    // would show it, after its file's name when there are several.
    std::string current;
    return cli::RunTellingFailures(
        [&] {
            if (options.help) {
                Print(cli::HelpText());
                return 0;
            }
            if (options.version) {
                Print(std::string("vantile-lines ") + vantile::kVersion + "\n");
                return 0;
            }
            return Run(options, current);
        },
        current, options.files.size() > 1);
}
