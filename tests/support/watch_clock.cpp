/*
 * Runs the watch's timers on simulated time. A timer made by the factory from Timers() stays in
 * timers_ while it lives; Start only notes a due time and counts the start, and Advance fires what
 * has come due. ChangeSeen waits for that count to pass starts_seen_, which Timers and Advance
 * also bring up to date.
 */
#include "watch_clock.h"

#include <algorithm>

#include <QTest>

namespace windowtest {

class WatchClock::Timer final : public vantile::WatchTimer {
public:
    Timer(WatchClock& clock, std::function<void()> fired) : clock_(clock), fired_(std::move(fired)) {
        clock_.timers_.push_back(this);
    }
    ~Timer() override { std::erase(clock_.timers_, this); }
    void Start(int ms) override {
        due_ = clock_.now_ + ms;
        ++clock_.starts_;
    }
    void Stop() override { due_.reset(); }

    WatchClock& clock_;
    std::function<void()> fired_;
    std::optional<long long> due_;
};

vantile::WatchTimers WatchClock::Timers() {
    // A new watch has seen nothing yet.
    starts_seen_ = starts_;
    return [this](std::function<void()> fired) { return std::make_unique<Timer>(*this, std::move(fired)); };
}

void WatchClock::Advance(int ms) {
    const long long until = now_ + ms;
    // A timer fired may start itself or another again, due before `until` too.
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : timers_)
            if (timer->due_ && *timer->due_ <= until && (next == nullptr || *timer->due_ < *next->due_)) next = timer;
        if (next == nullptr) break;
        // The callback sees its own due time as now: due at 30 and restarted for 50, a timer fires
        // at 30 and 80 within Advance(100).
        now_ = *next->due_;
        // Cleared before the callback, or a Start made inside it would be lost.
        next->due_.reset();
        next->fired_();
    }
    now_ = until;
    starts_seen_ = starts_;
}

bool WatchClock::ChangeSeen() {
    const bool seen = QTest::qWaitFor([this] { return starts_ > starts_seen_; });
    starts_seen_ = starts_;
    return seen;
}

}  // namespace windowtest
