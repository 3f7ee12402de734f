// The texts vantile-lines prints.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour_map.h"
#include "pipeline/stages.h"
#include "arduino_header.h"
#include "options.h"
#include "output_file.h"

namespace vantile::cli {

// What one FILE's block starts with.
struct FileHead {
    std::string_view file;        // as given
    std::string_view array_name;  // for --format c and arduino
    std::uint32_t png_width;
    std::uint32_t png_height;
};

// What one FILE gave, all of it.
struct FileLines {
    FileHead head;
    const ColourMap& map;               // re-maps applied
    const std::vector<LineCode>& codes;
};

// Text that goes out a block at a time: written once it passes kTextBlock, and
// at each Flush; memory then stays that of a block, however long the text.
class TextBlocks {
public:
    static constexpr std::size_t kTextBlock = 64 * 1024;
    // Room for a block and for what one run of codes adds past it (2048 C
    // initializers of at most 32 bytes), so the text is not moved as it grows; only
    // the pages that are written are touched.
    explicit TextBlocks(OutputFile& out) : out_(out) { text_.reserve(2 * kTextBlock); }
    std::string& Text() { return text_; }
    // Writes the text once it has passed a block.
    void Pass() {
        if (text_.size() >= kTextBlock) Flush();
    }
    void Flush();

private:
    OutputFile& out_;
    std::string text_;
};

// The run's text is Opening, each FILE's block in turn, then Closing.
// `several`: more than one FILE, so that each block is marked with its file.
class Printer {
public:
    Printer(Format format, bool colours, bool several) : format_(format), colours_(colours), several_(several) {}
    std::string Opening() const;
    std::string Closing() const;

    // True when a file's block is its codes alone, in row order, so that they can
    // be printed as they come: not JSON, nor the colour list.
    bool PrintsCodesAlone() const { return !colours_ && format_ != Format::kJson; }
    // Such a block in pieces: FileStart, FileCodes for each run of codes in turn,
    // then FileEnd once every row's code has come.
    void FileStart(std::string& text, const FileHead& head);
    void FileCodes(std::string& text, std::span<const LineCode> codes);
    void FileEnd(std::string& text);

    // One file's whole block, whatever the format, into `out` a block at a time;
    // a JSON object after the first is preceded by its comma.
    void FileText(TextBlocks& out, const FileLines& lines);

private:
    Format format_;
    bool colours_;
    bool several_;
    bool first_ = true;
    std::optional<ArduinoHeaderWriter> arduino_;
};

// The colour list's entry texts, one per line.
std::string ColoursText(const ColourMap& map);

// `text` as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace vantile::cli
