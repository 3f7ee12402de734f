/*
 * Turns one picture's rows into its block of output text. The load calls Begin with the size, then
 * Rows for each run of decoded rows, and the caller calls Finish once the load has succeeded.
 * Codes are either printed as they come or gathered in codes_ for Finish; the constructor settles
 * which.
 */
#include "file_rows.h"

#include <algorithm>

namespace vantile::cli {

std::vector<std::pair<TColor, int>> RemapPairs(const Options& options) {
    std::vector<std::pair<TColor, int>> pairs;
    for (const Remap& remap : options.remaps) pairs.emplace_back(remap.colour, remap.index);
    return pairs;
}

// Re-maps rule out streaming, because whether a colour is in the picture is known only after the
// last row, and a missing one must leave the block unprinted.
FileRows::FileRows(const Options& options, Printer& printer, TextBlocks& out, std::string_view file,
                   std::string_view array_name, std::string opening)
    : options_(options),
      printer_(printer),
      out_(out),
      head_{file, array_name, 0, 0},
      opening_(std::move(opening)),
      streamed_(printer.PrintsCodesAlone() && options.remaps.empty()),
      collects_(options.colours || options.format == Format::kJson),
      encodes_(!options.colours),
      encoder_(RemapPairs(options)) {}

void FileRows::Begin(std::uint32_t png_width, std::uint32_t png_height) {
    head_.png_width = png_width;
    head_.png_height = png_height;
    // Room for a colour a pixel at once, as CollectColours makes.
    if (collects_) map_.Reserve(std::size_t{png_height} * kLineColumns);
    if (!streamed_) {
        if (encodes_) codes_.reserve(png_height);
        return;
    }
    // Held in `out` with the first rows: a file that fails before a block of text
    // has gathered has printed nothing.
    out_.Text() += opening_;
    printer_.FileStart(out_.Text(), head_);
}

void FileRows::Rows(const PixelTriple* rows, int count) {
    const auto pixels = static_cast<std::size_t>(count) * kLineColumns;
    if (collects_) {
        block_colours_.resize(pixels);
        std::transform(rows, rows + pixels, block_colours_.begin(), [](PixelTriple p) { return ColourOf(p); });
        map_.AddColours(block_colours_);
    }
    if (!encodes_) return;
    if (!streamed_) {
        // Grown first, so that the encoder writes straight into the new tail.
        const std::size_t at = codes_.size();
        codes_.resize(at + static_cast<std::size_t>(count));
        encoder_.Encode(rows, count, codes_.data() + at);
        return;
    }
    block_codes_.resize(static_cast<std::size_t>(count));
    encoder_.Encode(rows, count, block_codes_.data());
    printer_.FileCodes(out_.Text(), block_codes_);
    out_.Pass();
}

std::optional<std::string> FileRows::Finish() {
    const bool several = options_.files.size() > 1;
    for (const Remap& remap : options_.remaps) {
        // Without a colour list, the encoder tells whether it met the colour; 0 then just means
        // found, as there is no entry to re-map. The codes themselves were made with the re-maps
        // the encoder got in the constructor.
        const int position = collects_ ? map_.PositionOf(remap.colour) : encoder_.Met(remap.colour) ? 0 : -1;
        if (position >= 0) {
            if (collects_) map_.RemapEntry(position, remap.index);
        } else if (!remap.from_file) {
            return "no colour entry " + remap.hex + " in " + (several ? std::string(head_.file) : "this picture");
        }
    }
    if (streamed_) {
        printer_.FileEnd(out_.Text());
    } else {
        // Added only here, so a file that fails to load leaves no opening in `out`.
        out_.Text() += opening_;
        printer_.FileText(out_, {head_, map_, codes_});
    }
    out_.Flush();
    return std::nullopt;
}

}  // namespace vantile::cli
