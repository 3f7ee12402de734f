#include "output.h"

#include <charconv>

#include "pipeline/line_text.h"
#include "arduino_header.h"

namespace vantile::cli {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void AppendNumber(std::string& text, std::uint64_t value) {
    char buffer[20];
    text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Runs of codes made into text at a time: the text of one stays well within a block.
constexpr std::size_t kCodeRun = 2048;

// Appends every line of `lines`, each ending in a line break, as JSON strings of an
// array whose first string comes `first`; the lines are codes, which need no escapes.
void AppendStrings(std::string& text, std::string_view lines, bool first) {
    for (std::size_t start = 0; start < lines.size(); first = false) {
        const std::size_t end = lines.find('\n', start);
        text += first ? "\"" : ", \"";
        text.append(lines, start, end - start);
        text += '"';
        start = end + 1;
    }
}

// The codes as a JSON array of strings, decimal or hex, a run of codes at a time.
void AppendCodeArray(TextBlocks& out, const std::vector<LineCode>& codes, bool hex) {
    std::string lines;
    out.Text() += '[';
    for (std::size_t at = 0; at < codes.size(); at += kCodeRun) {
        const auto run = std::span(codes).subspan(at, std::min(kCodeRun, codes.size() - at));
        lines.clear();
        hex ? AppendLinesHex(lines, run) : AppendLinesText(lines, run);
        AppendStrings(out.Text(), lines, at == 0);
        out.Pass();
    }
    out.Text() += ']';
}

// One JSON object a file, on one line: the arrays of a tall picture are long.
void AppendJson(TextBlocks& out, const FileLines& lines) {
    std::string& text = out.Text();
    text += "{\"file\": ";
    text += JsonString(lines.head.file);
    text += ", \"width\": ";
    AppendNumber(text, lines.head.png_width);
    text += ", \"height\": ";
    AppendNumber(text, lines.head.png_height);
    text += ", \"colours\": [";
    std::string entry;
    for (int i = 0; i < lines.map.Count(); ++i) {
        // The entry text is "BBGGRR - i"; its two parts are the two fields.
        entry.clear();
        lines.map.AppendEntryText(entry, i);
        text += i == 0 ? "{\"colour\": \"" : ", {\"colour\": \"";
        text.append(entry, 0, 6);
        text += "\", \"index\": ";
        text.append(entry, 9);
        text += '}';
        out.Pass();
    }
    // Decimal strings, not numbers: JSON readers lose integers above 2^53.
    out.Text() += "], \"codes\": ";
    AppendCodeArray(out, lines.codes, false);
    out.Text() += ", \"hex\": ";
    AppendCodeArray(out, lines.codes, true);
    out.Text() += '}';
}

}  // namespace

void TextBlocks::Flush() {
    out_.Write(text_);
    text_.clear();
}

std::string Printer::Opening() const {
    if (colours_) return {};
    if (format_ == Format::kC) return std::string(kCArrayPreamble);
    if (format_ == Format::kJson && several_) return "[\n";
    return {};
}

void Printer::FileStart(std::string& text, const FileHead& head) {
    const bool first = first_;
    first_ = false;
    if (format_ == Format::kArduino) {
        if (!first) text += '\n';
        arduino_.emplace(head.array_name, head.png_height);
        arduino_->Start(text);
    } else if (format_ == Format::kC) {
        AppendCArrayStart(text, head.png_height, head.array_name);
    } else if (several_) {
        text += "# ";
        text += head.file;
        text += '\n';
    }
}

void Printer::FileCodes(std::string& text, std::span<const LineCode> codes) {
    switch (format_) {
        case Format::kArduino: arduino_->Codes(text, codes); break;
        case Format::kC: AppendCInitializers(text, codes); break;
        case Format::kHex: AppendLinesHex(text, codes); break;
        default: AppendLinesText(text, codes); break;
    }
}

void Printer::FileEnd(std::string& text) {
    if (format_ == Format::kArduino) {
        arduino_->End(text);
        arduino_.reset();
    } else if (format_ == Format::kC) {
        text += kCArrayEnd;
    }
}

void Printer::FileText(TextBlocks& out, const FileLines& lines) {
    if (PrintsCodesAlone()) {
        FileStart(out.Text(), lines.head);
        for (std::size_t at = 0; at < lines.codes.size(); at += kCodeRun) {
            FileCodes(out.Text(), std::span(lines.codes).subspan(at, std::min(kCodeRun, lines.codes.size() - at)));
            out.Pass();
        }
        FileEnd(out.Text());
        return;
    }
    const bool first = first_;
    first_ = false;
    if (!colours_) {
        if (!first) out.Text() += ",\n";
        AppendJson(out, lines);
        if (!several_) out.Text() += '\n';
        return;
    }
    if (several_) {
        out.Text() += "# ";
        out.Text() += lines.head.file;
        out.Text() += '\n';
    }
    for (int i = 0; i < lines.map.Count(); ++i) {
        lines.map.AppendEntryText(out.Text(), i);
        out.Text() += '\n';
        out.Pass();
    }
}

std::string Printer::Closing() const {
    if (format_ == Format::kJson && several_ && !colours_) return "\n]\n";
    return {};
}

std::string ColoursText(const ColourMap& map) {
    std::string text;
    text.reserve(static_cast<std::size_t>(map.Count()) * 12);
    for (int i = 0; i < map.Count(); ++i) {
        map.AppendEntryText(text, i);
        text += '\n';
    }
    return text;
}

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text[0]);
        const std::size_t length = Utf8Length(text);
        if (length == 0) {
            json += "\\ufffd";
            text.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            json += "\\u00";
            json += kHex[c >> 4];
            json += kHex[c & 15];
        } else {
            json.append(text, 0, length);
        }
        text.remove_prefix(length);
    }
    json += '"';
    return json;
}

}  // namespace vantile::cli
