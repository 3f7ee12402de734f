#include "shell_command.h"

#include <algorithm>
#include <cstdio>

namespace vantile {

namespace {
bool ShellSafe(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+=%@:,./").find(c) != std::string_view::npos;
}
}  // namespace

std::string ShellQuoted(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), ShellSafe)) return std::string(text);
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
}

std::string ReproducingCommand(const std::string& file_name, const std::vector<UserRemaps::Remap>& remaps) {
    // A name beginning with "-" would read as an option.
    std::string command = "vantile-lines " + ShellQuoted(file_name.starts_with('-') ? "./" + file_name : file_name);
    for (const UserRemaps::Remap& remap : remaps) {
        char argument[32];
        std::snprintf(argument, sizeof argument, " --remap %06X=%d", unsigned(remap.colour), remap.index);
        command += argument;
    }
    return command + " --format c";
}

}  // namespace vantile
