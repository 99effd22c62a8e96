#include "common/sleep.h"

#include <condition_variable>
#include <mutex>

#include <cerrno>
#include <ctime>

#include <sys/prctl.h>

namespace vtx {

bool SleepFor(std::chrono::microseconds time, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    if (time.count() <= 0) return true;
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    return !cv.wait_for(lock, stop, time, [] { return false; });
}

namespace {

// The last stretch of a wait is slept with the system's absolute-time sleep, which wakes closer
// to its deadline than a condition variable does; a stop request is seen before it.
constexpr std::chrono::milliseconds kLastStretch{5};

void SleepUntilMonotonic(std::chrono::steady_clock::time_point deadline) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    timespec at{};
    at.tv_sec = static_cast<time_t>(ns.count() / 1'000'000'000);
    at.tv_nsec = static_cast<long>(ns.count() % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

}  // namespace

bool SleepUntil(std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
    static_assert(std::chrono::steady_clock::is_steady);  // CLOCK_MONOTONIC in this library
    if (stop.stop_requested()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (deadline <= now) return true;
    if (deadline - now > kLastStretch) {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        if (cv.wait_until(lock, stop, deadline - kLastStretch, [] { return false; }) ||
            stop.stop_requested()) {
            return false;
        }
    }
    SleepUntilMonotonic(deadline);
    return !stop.stop_requested();
}

void LowerTimerSlack() {
    constexpr unsigned long kSlackNs = 1000;
    prctl(PR_SET_TIMERSLACK, kSlackNs, 0, 0, 0);  // a refusal leaves the default: no harm
}

}  // namespace vtx
