#include "engine/precise_hop.h"

#include <array>
#include <cstdio>

#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/icmp_wait.h"
#include "common/socket.h"
#include "common/ticks.h"

namespace vtx {

namespace {

constexpr int kMaxFailedSends = 20;

// Sends the request, resending at once while it fails; false once the probe's failed sends
// reach the limit.
bool SendCounted(const Socket& socket, Ipv4 address, std::span<const std::uint8_t> request,
                 int& failedSends) {
    while (SendFresh(socket, address, request) < 0) {
        if (++failedSends >= kMaxFailedSends) return false;
    }
    return true;
}

int Measure(Ipv4 address, int estimate, HopProbeSettings settings, std::stop_token stop) {
    const auto id = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
    auto opened = OpenIcmpReader(estimate, {.identifier = id, .expired = true});
    if (!opened) return estimate;
    const Socket& socket = opened.value();
    std::uint16_t sequence = 0;
    int ttl = estimate;
    std::uint32_t tries = 0;
    int failedSends = 0;
    std::array<std::uint8_t, kEngineEchoLength> request{};
    for (;;) {
        if (tries >= settings.pingCount) return ttl;
        SetTtl(socket, ttl);
        BuildEchoRequest(request, sequence, id, 0);
        if (!SendCounted(socket, address, request, failedSends)) return estimate;
        switch (AwaitEchoAnswer(socket, {id, sequence}, settings.pingTimeoutMs, stop).kind) {
            case EchoAnswer::Kind::Stopped:
                return estimate;
            case EchoAnswer::Kind::None:
                ++tries;
                ++sequence;
                break;
            case EchoAnswer::Kind::Expired:
                return ttl;
            case EchoAnswer::Kind::Replied:
                --ttl;
                tries = 0;
                ++sequence;
                if (ttl == 0) return 0;
                break;
        }
    }
}

}  // namespace

int PreciseHopCount(EngineView& view, Ipv4 address, int estimate, HopProbeSettings settings,
                    std::stop_token stop) {
    if (estimate <= 0) return 0;
    const int result = Measure(address, estimate, settings, stop);
    if (view.LogVisible()) {
        char line[96];
        std::snprintf(line, sizeof line, "<- PrecHopCount of %s: Stima = %02d - Real = %02d",
                      FormatDotted(address).c_str(), estimate, result);
        view.Log(line);
    }
    return result;
}

}  // namespace vtx
