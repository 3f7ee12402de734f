// The texts vantile-lines prints.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour_map.h"
#include "pipeline/stages.h"
#include "options.h"

namespace vantile::cli {

// What one FILE gave.
struct FileLines {
    std::string_view file;        // as given
    std::string_view array_name;  // for --format c and arduino
    std::uint32_t png_width;
    std::uint32_t png_height;
    const ColourMap& map;               // re-maps applied
    const std::vector<LineCode>& codes;
};

// The run's text is Opening, a FileText for each FILE in turn, then Closing.
// `several`: more than one FILE, so that each block is marked with its file.
class Printer {
public:
    Printer(Format format, bool colours, bool several) : format_(format), colours_(colours), several_(several) {}
    std::string Opening() const;
    // One file's block; a JSON object after the first is preceded by its comma.
    std::string FileText(const FileLines& lines);
    std::string Closing() const;

private:
    Format format_;
    bool colours_;
    bool several_;
    bool first_ = true;
};

// The colour list's entry texts, one per line.
std::string ColoursText(const ColourMap& map);

// `text` as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace vantile::cli
