#include "engine/echo_prober.h"

#include <chrono>

#include "common/sleep.h"

namespace vtx {

bool SendEchoWithRetry(const Socket& socket, std::span<const std::uint8_t> request, Ipv4 address,
                       std::uint32_t retryPauseMs, EngineView& view, std::stop_token stop) {
    for (int retries = 0;; ++retries) {
        if (SendTo(socket, address, 0, request) >= 0) return true;
        const std::string dotted = FormatDotted(address);
        if (retries == kEchoSendRetries) {
            view.Log(" ! Error Pinging " + dotted);
            return false;
        }
        view.Log(" ! Error Pinging " + dotted + ", retry");
        if (!SleepFor(std::chrono::milliseconds(retryPauseMs), stop)) return false;
    }
}

}  // namespace vtx
