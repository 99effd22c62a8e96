#pragma once
// Sleeping that a stop request cuts short.

#include <chrono>
#include <stop_token>

namespace vtx {

// Sleeps for the time or until a stop is requested; false when it was stopped.
bool SleepFor(std::chrono::microseconds time, std::stop_token stop);

// Sleeps until the deadline (an absolute time, so the time taken to get here does not add to
// the wait) or until a stop is requested; false when it was stopped.
bool SleepUntil(std::chrono::steady_clock::time_point deadline, std::stop_token stop);

// Lets the calling thread's timed waits end within about a microsecond of their deadline; the
// system's default allows 50 microseconds more, 5 % of a one-millisecond pace.
void LowerTimerSlack();

}  // namespace vtx
