#include "cli_signals.h"

#include <signal.h>

namespace vtx::cli {

std::jthread WatchSignals(std::function<void()> onSignal) {
    return std::jthread([onSignal = std::move(onSignal)](std::stop_token stop) {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        const timespec slice{0, 200000000};
        while (!stop.stop_requested()) {
            if (sigtimedwait(&signals, nullptr, &slice) >= 0) onSignal();
        }
    });
}

}  // namespace vtx::cli
