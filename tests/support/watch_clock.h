// The file watch's waits on a clock the test moves: nothing fires until Advance
// passes it, and no test sleeps through a quiet time.
#pragma once

#include <optional>
#include <vector>

#include "app/routes/file_watch.h"

namespace windowtest {

class WatchClock {
public:
    WatchClock() = default;
    WatchClock(const WatchClock&) = delete;
    WatchClock& operator=(const WatchClock&) = delete;

    // Timers for FileWatch::UseTimers; the clock outlives them.
    vantile::WatchTimers Timers();
    // Moves the time on by `ms`, firing every timer due meanwhile at its own time, in order.
    void Advance(int ms);
    // Waits (by the real clock, as a file system's notices take) for the watch to see
    // a change since the clock last moved or saw one: a timer started meanwhile.
    bool ChangeSeen();

private:
    class Timer;
    std::vector<Timer*> timers_;
    long long now_ = 0;
    int starts_ = 0;
    int starts_seen_ = 0;
};

}  // namespace windowtest
