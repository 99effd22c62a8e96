#include "hosttools/ping_sampler.h"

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
std::string Field(const char* label, const char* format, std::uint32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return std::string(label) + text;
}
}  // namespace

void PingStats::Answer(std::uint32_t rttMs) {
    if (rttMs > maximum) maximum = rttMs;
    if (rttMs < minimum) minimum = rttMs;
    average = (answered * average + rttMs) / (answered + 1);
    ++answered;
}

std::string PingStats::MinText() const { return Field("Min: ", "%03u", minimum); }
std::string PingStats::MaxText() const { return Field("Max: ", "%03u", maximum); }
std::string PingStats::AvgText() const { return Field("Avg: ", "%03u", static_cast<std::uint32_t>(average)); }
std::string PingStats::TimeoutText() const { return Field("TOut: ", "%02u", timeouts); }

bool RunPingSampler(Ipv4 address, std::uint32_t timeoutMs,
                    const std::function<void(const PingSample&, const PingStats&)>& report, std::stop_token stop) {
    const auto id = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
    auto opened = OpenIcmpReader(30, {.identifier = id, .expired = true});
    if (!opened) return false;
    const Socket& socket = opened.value();
    PingStats stats(timeoutMs);
    std::array<std::uint8_t, kEngineEchoLength> request{};
    std::uint32_t i = 0;
    while (!stop.stop_requested()) {
        if (i > kPingGraphRequests) {
            stats.answered = 0;
            i = 0;
            report({PingSample::Kind::Restart, 0, 0}, stats);
        }
        const auto sequence = static_cast<std::uint16_t>(i);
        BuildEchoRequest(request, sequence, id, 0);
        const std::uint32_t sent = TickCountMs();
        SendFresh(socket, address, request);
        const EchoAnswer answer = AwaitEchoAnswer(socket, {id, sequence, false, true}, timeoutMs, stop);
        if (answer.kind == EchoAnswer::Kind::Stopped) break;
        if (answer.kind == EchoAnswer::Kind::Replied) {
            const std::uint32_t rtt = TickCountMs() - sent;
            stats.Answer(rtt);
            report({PingSample::Kind::Reply, i, rtt}, stats);
        } else if (answer.kind == EchoAnswer::Kind::Expired) {
            report({PingSample::Kind::OtherAnswer, i, timeoutMs}, stats);
        } else {
            ++stats.timeouts;
            report({PingSample::Kind::Timeout, i, stats.maximum}, stats);
        }
        ++i;
        if (!SleepFor(std::chrono::milliseconds(30), stop)) break;
    }
    return true;
}

}  // namespace vtx
