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

// Every line of `lines`, each ending in a line break, as a JSON string in an array;
// the lines are codes, which need no escapes.
void AppendStringArray(std::string& text, std::string_view lines) {
    text += '[';
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = lines.find('\n', start);
        text += start == 0 ? "\"" : ", \"";
        text.append(lines, start, end - start);
        text += '"';
        start = end + 1;
    }
    text += ']';
}

// One JSON object a file, on one line: the arrays of a tall picture are long.
void AppendJson(std::string& text, const FileLines& lines) {
    text += "{\"file\": ";
    text += JsonString(lines.file);
    text += ", \"width\": ";
    AppendNumber(text, lines.png_width);
    text += ", \"height\": ";
    AppendNumber(text, lines.png_height);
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
    }
    // Decimal strings, not numbers: JSON readers lose integers above 2^53.
    text += "], \"codes\": ";
    std::string codes;
    AppendLinesText(codes, lines.codes);
    AppendStringArray(text, codes);
    text += ", \"hex\": ";
    codes.clear();
    AppendLinesHex(codes, lines.codes);
    AppendStringArray(text, codes);
    text += '}';
}

}  // namespace

std::string Printer::Opening() const {
    if (colours_) return {};
    if (format_ == Format::kC) return std::string(kCArrayPreamble);
    if (format_ == Format::kJson && several_) return "[\n";
    return {};
}

std::string Printer::FileText(const FileLines& lines) {
    std::string text;
    const bool first = first_;
    first_ = false;
    if (format_ == Format::kJson && !colours_) {
        if (!first) text += ",\n";
        AppendJson(text, lines);
        if (!several_) text += '\n';
        return text;
    }
    if (format_ == Format::kArduino && !colours_) {
        if (!first) text += '\n';
        AppendArduinoHeader(text, lines.codes, lines.array_name);
        return text;
    }
    if (format_ == Format::kC && !colours_) {
        AppendCArray(text, lines.codes, lines.array_name);
        return text;
    }
    if (several_) {
        text += "# ";
        text += lines.file;
        text += '\n';
    }
    if (colours_) {
        text += ColoursText(lines.map);
    } else if (format_ == Format::kHex) {
        AppendLinesHex(text, lines.codes);
    } else {
        AppendLinesText(text, lines.codes);
    }
    return text;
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
