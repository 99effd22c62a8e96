#include "engine/precise_hop.h"

#include <array>
#include <cstdio>

#include "common/echo_request.h"
#include "common/icmp_view.h"
#include "common/socket.h"
#include "common/ticks.h"
#include "common/wait.h"

namespace vtx {

namespace {

constexpr int kMaxFailedSends = 20;
constexpr long kStopSliceUs = 200000;  // how often a long wait looks at the stop token

enum class Answer { None, Expired, Replied, Stopped };

// Waits up to the timeout for an answer to the request with the identifier and a sequence not
// below `sequence`, skipping every other datagram.
Answer AwaitAnswer(const Socket& socket, std::uint16_t id, std::uint16_t sequence,
                   std::uint32_t timeoutMs, std::stop_token stop) {
    long leftUs = static_cast<long>(timeoutMs) * 1000;
    std::array<std::uint8_t, 1044> buffer{};
    while (leftUs > 0) {
        if (stop.stop_requested()) return Answer::Stopped;
        // Wait in slices so that a stop is seen soon; SelectRemaining says what each used.
        const long sliceUs = leftUs < kStopSliceUs ? leftUs : kStopSliceUs;
        timeval slice{0, static_cast<suseconds_t>(sliceUs)};
        const int ready = SelectRemaining(socket.fd(), slice);
        leftUs -= sliceUs - slice.tv_usec;
        if (ready <= 0) continue;
        Ipv4 from = 0;
        const long n = ReceiveFrom(socket, buffer, from);
        if (n <= 0) continue;
        const auto view = ReadIcmpDatagram({buffer.data(), static_cast<std::size_t>(n)});
        if (!view) continue;
        if (view->type == kIcmpTimeExceeded && view->quoted &&
            view->quoted->type == kIcmpEchoRequest && view->quoted->identifier == id &&
            view->quoted->sequence >= sequence) {
            return Answer::Expired;
        }
        if (view->type == kIcmpEchoReply && view->identifier == id && view->sequence >= sequence) {
            return Answer::Replied;
        }
    }
    return Answer::None;
}

// Sends the request, resending at once while it fails; false once the probe's failed sends
// reach the limit.
bool SendCounted(const Socket& socket, Ipv4 address, std::span<const std::uint8_t> request,
                 int& failedSends) {
    while (SendTo(socket, address, 0, request) < 0) {
        if (++failedSends >= kMaxFailedSends) return false;
    }
    return true;
}

int Measure(Ipv4 address, int estimate, HopProbeSettings settings, std::stop_token stop) {
    auto opened = OpenRawIcmp(estimate);
    if (!opened) return estimate;
    const Socket& socket = opened.value();
    const auto id = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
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
        switch (AwaitAnswer(socket, id, sequence, settings.pingTimeoutMs, stop)) {
            case Answer::Stopped:
                return estimate;
            case Answer::None:
                ++tries;
                ++sequence;
                break;
            case Answer::Expired:
                return ttl;
            case Answer::Replied:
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
