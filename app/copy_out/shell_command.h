// The vantile-lines command that prints what the window's pane shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "load/user_remaps.h"

namespace vantile {

// `text` as one word of a POSIX shell: bare when it holds only characters no
// shell treats specially, else in single quotes, each ' written '\''; bytes that are
// no UTF-8 as "$(printf '\377')", so that the word stays text and gives them back.
std::string ShellQuoted(std::string_view text);

// How a shell runs vantile-lines: the bare name when the one in `program_folder` (the
// running vantile's) is the one that `path` (a PATH value) finds, or when that folder
// has none; else that one's absolute name in single quotes.
std::string LinesProgram(const std::string& program_folder, const std::string& path);

// "PROGRAM FILE --remap BBGGRR=INDEX ... --format c", the file quoted for the shell;
// `program` is a shell word as LinesProgram gives it.
std::string ReproducingCommand(const std::string& file_name, const std::vector<UserRemaps::Remap>& remaps,
                               const std::string& program = "vantile-lines");

}  // namespace vantile
