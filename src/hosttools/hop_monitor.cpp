#include "hosttools/hop_monitor.h"

#include <array>
#include <chrono>

#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/icmp_wait.h"
#include "common/sleep.h"
#include "common/socket.h"
#include "common/ticks.h"

namespace vtx {

void HopStats::Answer(std::uint32_t ms) {
    last = ms;
    lastLost = false;
    if (ms < minimum) minimum = ms;
    if (ms > maximum) maximum = ms;
    average = static_cast<std::uint32_t>((static_cast<std::uint64_t>(ms) + static_cast<std::uint64_t>(average) * answered) /
                                         (static_cast<std::uint64_t>(answered) + 1));
    if (answered < 1000000000u) ++answered;
}

void HopStats::Lose() {
    ++lost;
    last.reset();
    lastLost = true;
}

HopQuality QualityOf(std::uint32_t ms, std::uint32_t mediumMs, std::uint32_t badMs) {
    if (ms < mediumMs) return HopQuality::Good;
    if (ms < badMs) return HopQuality::Medium;
    return HopQuality::Bad;
}

bool RunHopMonitor(Ipv4 destination, int row, const HopMonitorSettings& settings,
                   const std::function<void(const HopStats&)>& report, std::stop_token stop) {
    const auto id = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
    // Between two probes the socket waits 5 s unread: only its own answers may be queued.
    auto opened = OpenIcmpReader(row + 1, {.identifier = id, .expired = true});
    if (!opened) return false;
    const Socket& socket = opened.value();
    if (!SleepFor(std::chrono::milliseconds(static_cast<long>(row) * settings.startStaggerMs), stop)) return true;
    HopStats stats;
    std::array<std::uint8_t, kEngineEchoLength> request{};
    for (std::uint16_t sequence = 0; !stop.stop_requested(); ++sequence) {
        BuildEchoRequest(request, sequence, id, 0);
        const std::uint32_t sent = TickCountMs();
        SendFresh(socket, destination, request);
        // A router's time-exceeded for a sequence not below ours, or the host's reply to exactly it.
        EchoAnswer answer = AwaitEchoAnswer(socket, {id, sequence, false, true}, settings.timeoutMs, stop);
        if (answer.kind == EchoAnswer::Kind::Stopped) break;
        if (answer.kind == EchoAnswer::Kind::None) {
            stats.Lose();
        } else {
            stats.Answer(TickCountMs() - sent);
        }
        report(stats);
        if (!SleepFor(std::chrono::milliseconds(settings.intervalMs), stop)) break;
    }
    return true;
}

}  // namespace vtx
