// How vantile-lines tells a failure: on standard error, with exit status 1.
#pragma once

#include <functional>
#include <string>

namespace vantile::cli {

constexpr int kExitFailed = 1;

// Writes `text` to standard error, where failures are told; there is nowhere to
// tell its own.
void Tell(const std::string& text);

// `run`'s exit status, or kExitFailed once any failure it throws is told: a load
// failure as the window shows it, after `current` (the file being loaded) when
// `several`; anything else the library or the system throws after the command's name.
int RunTellingFailures(const std::function<int()>& run, const std::string& current, bool several);

}  // namespace vantile::cli
