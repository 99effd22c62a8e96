#pragma once
// The pace of a cycle's requests: one per interval, on a schedule of due times. Request k is
// due one interval after request k - 1 was due (not after it was sent), so the small overshoot
// of every sleep does not add up over thousands of requests. A late wake-up is made good by the
// next waits, each shortened by at most 5 %: two requests are never closer than 0.95 interval,
// and a debt of more than one interval (a slow send) is forgiven.
//
// The gap is counted from the start of a send: on a local link the system may deliver the
// peer's answer within the send, which must not stretch the pace. A send that took far longer
// than sends usually take may have left late, so the gap after it is counted from its end.
//
// Time is passed in, so the schedule is tested without sleeping. One cycle thread uses it.

#include <algorithm>
#include <chrono>

namespace vtx {

class Pacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit Pacer(std::chrono::microseconds interval)
        : interval_(interval), minimumGap_(interval * 95 / 100) {}

    // A send ran from `began` to `ended`: the time to wait until before the next one.
    Clock::time_point NextAfterSend(Clock::time_point began, Clock::time_point ended) {
        if (!started_) Restart(began);
        due_ += interval_;
        if (began - due_ > interval_) due_ = began - interval_;
        return std::max(due_, GapCountedFrom(began, ended) + minimumGap_);
    }
    // A send that took no time.
    Clock::time_point NextAfterSend(Clock::time_point now) { return NextAfterSend(now, now); }

    // No request now (an address skipped, a pause taken): the schedule starts again from `now`,
    // as if a request had been due then.
    void Restart(Clock::time_point now) {
        due_ = now;
        started_ = true;
    }

private:
    Clock::time_point GapCountedFrom(Clock::time_point began, Clock::time_point ended) {
        const Clock::duration took = ended - began;
        const bool unusual = sends_ > 0 && took > 2 * usualSend_ + interval_ / 20;
        usualSend_ = sends_ == 0 ? took : (usualSend_ * 7 + took) / 8;
        ++sends_;
        return unusual ? ended : began;
    }

    std::chrono::microseconds interval_;
    std::chrono::microseconds minimumGap_;
    Clock::time_point due_{};
    bool started_ = false;
    Clock::duration usualSend_{};
    long sends_ = 0;
};

}  // namespace vtx
