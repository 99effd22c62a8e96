#include "hosttools/host_probes.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/icmp_wait.h"
#include "common/sleep.h"
#include "common/socket.h"
#include "common/ticks.h"

namespace vtx {

namespace {

std::uint16_t ThreadIdentifier() { return static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF); }

}  // namespace

std::optional<HostOs> OsTest::Decide(std::uint8_t requestCode, std::uint8_t replyCode) {
    if (requestCode == 0) return std::nullopt;
    int expected = static_cast<int>(HostOs::Unknown);
    const HostOs decided = replyCode != 0 ? HostOs::NotWindows : HostOs::Windows;
    if (!state_.compare_exchange_strong(expected, static_cast<int>(decided))) return std::nullopt;
    return decided;
}

const char* OsLabelText(HostOs os) {
    switch (os) {
        case HostOs::Windows: return "WINDOWS";
        case HostOs::NotWindows: return "NON WINDOWS";
        default: return "...";
    }
}

bool PingFourTimes(Ipv4 address, std::uint32_t timeoutMs, const PingReport& report, std::stop_token stop) {
    if (!SleepFor(std::chrono::milliseconds(100), stop)) return true;
    const std::uint16_t id = ThreadIdentifier();
    auto opened = OpenIcmpReader(64, {.identifier = id});
    if (!opened) return false;
    const Socket& socket = opened.value();
    std::array<std::uint8_t, kEngineEchoLength> request{};
    for (int i = 0; i < 4; ++i) {
        const auto sequence = static_cast<std::uint16_t>(i);
        BuildEchoRequest(request, sequence, id, PingRequestCode(i));
        const std::uint32_t sent = TickCountMs();
        SendFresh(socket, address, request);
        const EchoAnswer answer =
            AwaitEchoAnswer(socket, {id, sequence, /*exactSequence=*/true, /*acceptExpired=*/false}, timeoutMs, stop);
        if (answer.kind == EchoAnswer::Kind::Stopped) return true;
        if (answer.kind == EchoAnswer::Kind::Replied) {
            report(i, TickCountMs() - sent, answer.code);
        } else {
            report(i, std::nullopt, 0);
        }
    }
    return true;
}

std::string TraceCaption(const TraceHop& hop) {
    if (hop.destination) return "-->";
    char text[16];
    std::snprintf(text, sizeof text, "%02d", hop.ttl);
    return text;
}

std::string TraceAddressText(const TraceHop& hop) { return hop.silent ? "..." : FormatDotted(hop.address); }

std::string TraceTimeText(const TraceHop& hop) {
    return hop.silent ? ".. ms" : std::to_string(hop.elapsedMs) + " ms";
}

TraceOutcome RunTraceRoute(Ipv4 address, const TraceSettings& settings,
                           const std::function<void(const TraceHop&)>& row, std::stop_token stop) {
    TraceOutcome outcome;
    if (!SleepFor(std::chrono::milliseconds(settings.startDelayMs), stop)) return outcome;
    const std::uint16_t id = ThreadIdentifier();
    auto opened = OpenIcmpReader(1, {.identifier = id, .expired = true});
    if (!opened) return outcome;
    outcome.opened = true;
    const Socket& socket = opened.value();
    std::array<std::uint8_t, kEngineEchoLength> request{};
    int ttl = 1;
    std::uint32_t timeouts = 0;
    std::uint16_t sequence = 0;
    for (;; ++sequence) {
        if (stop.stop_requested()) return outcome;
        if (timeouts > settings.pingCount) {
            // Once a hop stays silent, every further time-out adds another silent row.
            row({ttl, true});
            ++outcome.rows;
            ++ttl;
        }
        if (ttl > settings.maxTtl) return outcome;
        SetTtl(socket, ttl);
        BuildEchoRequest(request, sequence, id, 0);
        const std::uint32_t sent = TickCountMs();
        SendFresh(socket, address, request);
        const EchoAnswer answer = AwaitEchoAnswer(socket, {id, sequence}, settings.timeoutMs, stop);
        const std::uint32_t elapsed = TickCountMs() - sent;
        switch (answer.kind) {
            case EchoAnswer::Kind::Stopped:
                return outcome;
            case EchoAnswer::Kind::None:
                ++timeouts;
                break;
            case EchoAnswer::Kind::Expired:
                row({ttl, false, false, answer.from, elapsed});
                ++outcome.rows;
                timeouts = 0;
                ++ttl;
                break;
            case EchoAnswer::Kind::Replied:
                row({ttl, false, true, answer.from, elapsed, answer.code});
                ++outcome.rows;
                outcome.reached = true;
                return outcome;
        }
    }
}

}  // namespace vtx
