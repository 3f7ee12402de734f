// A half-written temporary file that SIGTERM, SIGHUP or SIGINT remove before the
// signal ends the command as it would have anyway.
#pragma once

#include <signal.h>

#include <string>

namespace vantile::cli {

// From now until KeepOnSignal, a terminating signal unlinks `name` in the folder
// `folder_fd`. One name at a time; a signal ignored at the start stays ignored.
void RemoveOnSignal(int folder_fd, const std::string& name);
void KeepOnSignal();

// The terminating signals wait while one lives: a file being put in place is
// then never left half done by them. A pending one is taken when it ends.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    bool held_;
    sigset_t before_;
};

}  // namespace vantile::cli
