#include "cli_signals.h"

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace vtx::cli {

namespace {

constexpr int kExitInterrupted = 130;

struct SignalState {
    std::mutex mutex;
    std::condition_variable wake;
    bool interrupted = false;
    std::stop_source stop;
    std::function<void()> action;  // the running command's, guarded by mutex
};

SignalState& State() {
    static SignalState state;
    return state;
}

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    return signals;
}

void EndAtOnce() {
    static constexpr char kAtOnce[] = "vantorix-cli: stopped at once\n";
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, kAtOnce, sizeof kAtOnce - 1);
    std::_Exit(kExitInterrupted);
}

void SignalCame() {
    SignalState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.interrupted) EndAtOnce();
    state.interrupted = true;
    state.stop.request_stop();
    state.wake.notify_all();
    if (state.action) state.action();
}

}  // namespace

void BlockStopSignals() {
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

SignalWatch::SignalWatch() {
    State();  // made before the watcher can use it
    BlockStopSignals();
    thread_ = std::jthread([signals = StopSignals()](std::stop_token stop) {
        // A slice short enough that the program ends promptly when the command is done.
        const timespec slice{0, 100'000'000};
        while (!stop.stop_requested()) {
            if (sigtimedwait(&signals, nullptr, &slice) >= 0) SignalCame();
        }
    });
}

SignalWatch::~SignalWatch() {
    thread_.request_stop();
    thread_.join();
}

bool Interrupted() {
    std::lock_guard lock(State().mutex);
    return State().interrupted;
}

std::stop_token InterruptToken() { return State().stop.get_token(); }

bool PauseUntil(std::chrono::steady_clock::time_point until) {
    SignalState& state = State();
    std::unique_lock lock(state.mutex);
    return !state.wake.wait_until(lock, until, [&state] { return state.interrupted; });
}

bool PauseFor(std::chrono::milliseconds span) { return PauseUntil(std::chrono::steady_clock::now() + span); }

OnInterrupt::OnInterrupt(std::function<void()> action) {
    SignalState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.interrupted) {
        action();
    } else {
        state.action = std::move(action);
    }
}

OnInterrupt::~OnInterrupt() {
    SignalState& state = State();
    std::lock_guard lock(state.mutex);
    state.action = nullptr;
}

}  // namespace vtx::cli
