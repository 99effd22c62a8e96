#pragma once
// Sleeping that a stop request cuts short.

#include <chrono>
#include <stop_token>

namespace vtx {

// Sleeps for the time or until a stop is requested; false when it was stopped.
bool SleepFor(std::chrono::microseconds time, std::stop_token stop);

}  // namespace vtx
