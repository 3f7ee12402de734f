// One FILE's rows made into its block of text as they are decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "colour/colour_map.h"
#include "pipeline/load_picture.h"
#include "pipeline/stages.h"
#include "options.h"
#include "output.h"

namespace vantile::cli {

// Takes a file's rows from LoadRows. Where the block is the codes alone and nothing
// is re-mapped, their text goes to `out` as the rows come, so memory stays that of
// a block of rows and of text. Otherwise what the block needs is kept until the
// file ends, never the picture: the codes (8 bytes a row) and, for JSON and the
// colour list, the colour list. `opening` goes before the block's text.
class FileRows final : public LineRows {
public:
    FileRows(const Options& options, Printer& printer, TextBlocks& out, std::string_view file,
             std::string_view array_name, std::string opening);

    void Begin(std::uint32_t png_width, std::uint32_t png_height) override;
    void Rows(const PixelTriple* rows, int count) override;

    // Once the load has succeeded: the re-maps are checked, then the rest of the
    // block goes to `out`, written. Returns the reason when a --remap's colour is
    // in no entry, with nothing of the block written.
    std::optional<std::string> Finish();

private:
    const Options& options_;
    Printer& printer_;
    TextBlocks& out_;
    FileHead head_;
    std::string opening_;
    bool streamed_;     // the text goes out as the rows come
    bool collects_;     // the colour list is made
    bool encodes_;      // the codes are made
    ColourMap map_;
    LineEncoder encoder_;
    std::vector<LineCode> codes_;  // kept until the end, unless streamed
    std::vector<LineCode> block_codes_;
    std::vector<TColor> block_colours_;
};

// The re-maps as colour and index pairs, in order.
std::vector<std::pair<TColor, int>> RemapPairs(const Options& options);

}  // namespace vantile::cli
