#include "common/icmp_wait.h"

#include <sys/socket.h>

#include <array>

#include "common/icmp_view.h"
#include "common/wait.h"

namespace vtx {

namespace {
bool SequenceMatches(const EchoMatch& match, std::uint16_t sequence) {
    return match.exactSequence ? sequence == match.sequence : sequence >= match.sequence;
}
}  // namespace

std::optional<IcmpView> ReceiveIcmpSlice(const Socket& socket, long& leftUs) {
    if (!WaitSliceForReadable(socket.fd(), leftUs)) return std::nullopt;
    std::array<std::uint8_t, 1044> buffer{};
    Ipv4 from = 0;
    const long n = ReceiveFrom(socket, buffer, from);
    if (n <= 0) return std::nullopt;
    return ReadIcmpDatagram({buffer.data(), static_cast<std::size_t>(n)});
}

long SendFresh(const Socket& socket, Ipv4 address, std::span<const std::uint8_t> request) {
    std::array<std::uint8_t, 64> scrap{};
    // Bounded: a queue that refills as fast as it is read must not keep the request back.
    for (int i = 0; i < 4096; ++i) {
        if (::recv(socket.fd(), scrap.data(), scrap.size(), MSG_DONTWAIT | MSG_TRUNC) < 0) break;
    }
    return SendTo(socket, address, 0, request);
}

EchoAnswer AwaitEchoAnswer(const Socket& socket, const EchoMatch& match, std::uint32_t timeoutMs,
                           std::stop_token stop) {
    long leftUs = static_cast<long>(timeoutMs) * 1000;
    while (leftUs > 0) {
        if (stop.stop_requested()) return {EchoAnswer::Kind::Stopped};
        const auto view = ReceiveIcmpSlice(socket, leftUs);
        if (!view) continue;
        if (match.acceptExpired && view->type == kIcmpTimeExceeded && view->quoted &&
            view->quoted->type == kIcmpEchoRequest && view->quoted->identifier == match.identifier &&
            SequenceMatches(match, view->quoted->sequence)) {
            return {EchoAnswer::Kind::Expired, view->source, view->code};
        }
        if (view->type == kIcmpEchoReply && view->identifier == match.identifier &&
            SequenceMatches(match, view->sequence)) {
            return {EchoAnswer::Kind::Replied, view->source, view->code};
        }
    }
    return {EchoAnswer::Kind::None};
}

}  // namespace vtx
