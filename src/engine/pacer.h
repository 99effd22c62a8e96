#pragma once
// The pace of a cycle's requests: one per interval on average, on a schedule of due times.
// Request k is due one interval after request k - 1 was due (not after it was sent), so the
// overshoot of every sleep (timer slack, wake-up) does not add up over thousands of requests.
// A late wake-up is made good by the next waits, never by a burst: two requests are always at
// least half an interval apart, and a debt of more than one interval (a slow send) is forgiven.
//
// Time is passed in, so the schedule is tested without sleeping. One cycle thread uses it.

#include <algorithm>
#include <chrono>

namespace vtx {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit Pacer(std::chrono::microseconds interval) : interval_(interval) {}

    // A request went out at `now`: the time to wait until before the next one.
    Clock::time_point NextAfterSend(Clock::time_point now) {
        if (!started_) Restart(now);
        due_ += interval_;
        if (now - due_ > interval_) due_ = now - interval_;
        return std::max(due_, now + interval_ / 2);
    }

    // No request now (an address skipped, a pause taken): the schedule starts again from `now`,
    // as if a request had been due then.
    void Restart(Clock::time_point now) {
        due_ = now;
        started_ = true;
    }

private:
    std::chrono::microseconds interval_;
    Clock::time_point due_{};
    bool started_ = false;
};

}  // namespace vtx
