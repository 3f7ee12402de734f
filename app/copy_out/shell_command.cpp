#include "copy_out/shell_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vantile {

namespace {
bool ShellSafe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+=%@:,./").find(c) != std::string_view::npos;
}

std::string SingleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
}

// The length of the UTF-8 sequence that `text` starts with, or 0 when it starts with none.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                                : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are no UTF-8.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) || (lead == 0xF0 && byte(1) < 0x90) ||
        (lead == 0xF4 && byte(1) > 0x8F))
        return 0;
    return length;
}
}  // namespace

std::string ShellQuoted(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), ShellSafe)) return std::string(text);
    // A clipboard holds text: bytes that are no UTF-8 (a name the file system allows)
    // are written for printf, which gives them back in any POSIX shell.
    std::string quoted;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = Utf8Length(text.substr(i))) {
            i += length;
            continue;
        }
        if (i > start) quoted += SingleQuoted(text.substr(start, i - start));
        quoted += "\"$(printf '";
        for (; i < text.size() && Utf8Length(text.substr(i)) == 0; ++i) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", unsigned(static_cast<unsigned char>(text[i])));
            quoted += octal;
        }
        quoted += "')\"";
        start = i;
    }
    if (start == 0) return SingleQuoted(text);
    if (start < text.size()) quoted += SingleQuoted(text.substr(start));
    return quoted;
}

std::string LinesProgram(const std::string& program_folder, const std::string& path) {
    constexpr std::string_view kName = "vantile-lines";
    const std::string beside = program_folder + "/" + std::string(kName);
    if (program_folder.empty() || ::access(beside.c_str(), X_OK) != 0) return std::string(kName);
    // The first PATH entry that holds one is what a shell runs; an empty entry is the working folder.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = end == start ? "." : path.substr(start, end - start);
        const std::string found = folder + "/" + std::string(kName);
        if (::access(found.c_str(), X_OK) == 0) {
            std::error_code error;
            if (std::filesystem::equivalent(found, beside, error)) return std::string(kName);
            break;
        }
        start = end + 1;
    }
    return SingleQuoted(beside);
}

std::string ReproducingCommand(const std::string& file_name, const std::vector<UserRemaps::Remap>& remaps,
                               const std::string& program) {
    // A name beginning with "-" would read as an option.
    std::string command = program + " " + ShellQuoted(file_name.starts_with('-') ? "./" + file_name : file_name);
    for (const UserRemaps::Remap& remap : remaps) {
        char argument[32];
        std::snprintf(argument, sizeof argument, " --remap %06X=%d", unsigned(remap.colour), remap.index);
        command += argument;
    }
    return command + " --format c";
}

}  // namespace vantile
