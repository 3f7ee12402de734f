// The vantile-lines command that prints what the window's pane shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "user_remaps.h"

namespace vantile {

// `text` as one word of a POSIX shell: bare when it holds only characters no
// shell treats specially, else in single quotes, each ' written '\''.
std::string ShellQuoted(std::string_view text);

// "vantile-lines FILE --remap BBGGRR=INDEX ... --format c", the file quoted for the shell.
std::string ReproducingCommand(const std::string& file_name, const std::vector<UserRemaps::Remap>& remaps);

}  // namespace vantile
