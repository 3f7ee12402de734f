#include "signal_cleanup.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace vantile::cli {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read by the handler, so plain data written before `armed` is set.
volatile sig_atomic_t armed = 0;
int doomed_folder = -1;
char doomed_name[NAME_MAX + 1];

void RemoveAndDie(int signal) {
    if (armed) ::unlinkat(doomed_folder, doomed_name, 0);
    // The default action then ends the process, so its parent sees the signal
    // (a shell reports 128 + its number).
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : kSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndDie;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

sigset_t TerminatingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void RemoveOnSignal(int folder_fd, const std::string& name) {
    if (name.size() > NAME_MAX) return;
    HeldSignals hold;
    InstallOnce();
    doomed_folder = folder_fd;
    std::memcpy(doomed_name, name.c_str(), name.size() + 1);
    armed = 1;
}

void KeepOnSignal() { armed = 0; }

HeldSignals::HeldSignals() {
    const sigset_t set = TerminatingSignals();
    held_ = ::sigprocmask(SIG_BLOCK, &set, &before_) == 0;
}

HeldSignals::~HeldSignals() {
    if (held_) ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace vantile::cli
