/*
 * Builds the text of a command line that a POSIX shell splits back into the same words.
 * ReproducingCommand quotes the file name itself but puts its program text in front untouched, so
 * that text must already be fit for a shell. LinesProgram returns such text: a plain name, or a
 * path in single quotes.
 */
#include "shell_command.h"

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
    // Nothing can be escaped inside single quotes, so a quote in the text closes them, adds \' and
    // opens them again: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
}
}  // namespace

std::string ShellQuoted(std::string_view text) {
    // all_of is true for empty text, which would then vanish from the command; tested first, it
    // becomes ''.
    if (!text.empty() && std::all_of(text.begin(), text.end(), ShellSafe)) return std::string(text);
    return SingleQuoted(text);
}

std::string LinesProgram(const std::string& program_folder, const std::string& path) {
    constexpr std::string_view kName = "vantile-lines";
    const std::string beside = program_folder + "/" + std::string(kName);
    if (program_folder.empty() || ::access(beside.c_str(), X_OK) != 0) return std::string(kName);
    // The first PATH entry that holds one is what a shell runs; an empty entry is the working folder.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        // The last entry has no colon after it. "/a::/b" gives "/a", "." and "/b".
        if (end == std::string::npos) end = path.size();
        const std::string folder = end == start ? "." : path.substr(start, end - start);
        const std::string found = folder + "/" + std::string(kName);
        if (::access(found.c_str(), X_OK) == 0) {
            std::error_code error;
            // Compares the files, not their paths, so a symbolic link to the one beside counts as
            // the same; a failed comparison counts as different.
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
        // At most 30 bytes with the final zero: 9 of text, 8 hex digits, the equals sign and 11
        // for the index.
        std::snprintf(argument, sizeof argument, " --remap %06X=%d", unsigned(remap.colour), remap.index);
        command += argument;
    }
    return command + " --format c";
}

}  // namespace vantile
