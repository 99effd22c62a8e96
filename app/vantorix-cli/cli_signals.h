#pragma once
// The stop signals of vantorix-cli. main() makes one SignalWatch before anything else: SIGINT,
// SIGTERM and SIGHUP are then blocked in every thread and taken by one watcher thread, so that
// a signal at any moment of any command is seen. The first signal marks the run interrupted,
// wakes every PauseUntil, requests a stop on InterruptToken() and runs the action the running
// command registered; a second one ends the program at once with status 130.
//
// Threads: the actions run on the watcher thread and must not block (start a thread for a stop
// that waits); everything else may be called from any thread.

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

namespace vtx::cli {

class SignalWatch {
public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    std::jthread thread_;
};

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread (and the threads it starts later).
void BlockStopSignals();

// True once the first signal came.
bool Interrupted();
// Stopped by the first signal.
std::stop_token InterruptToken();
// Waits until the time or the first signal; false when a signal came.
bool PauseUntil(std::chrono::steady_clock::time_point until);
bool PauseFor(std::chrono::milliseconds span);

// Runs `action` on the first signal while it lives (at once when the signal came already).
// Its destructor waits for an action that is running, so the action never outlives what it
// refers to.
class OnInterrupt {
public:
    explicit OnInterrupt(std::function<void()> action);
    ~OnInterrupt();
    OnInterrupt(const OnInterrupt&) = delete;
    OnInterrupt& operator=(const OnInterrupt&) = delete;
};

}  // namespace vtx::cli
