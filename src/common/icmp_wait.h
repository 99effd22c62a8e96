#pragma once
// Waiting on a raw ICMP socket for the answer to one of our echo requests, skipping everything
// else that arrives, and looking at a stop request at least every 200 ms.

#include <cstdint>
#include <stop_token>

#include <optional>
#include <span>

#include "common/address.h"
#include "common/icmp_view.h"
#include "common/socket.h"

namespace vtx {

// One slice (at most 200 ms) of a wait on a raw ICMP socket: the next datagram that reads as an
// ICMP message, or nothing when the slice passed without one. Lowers `leftUs` by the time used.
std::optional<IcmpView> ReceiveIcmpSlice(const Socket& socket, long& leftUs);

struct EchoAnswer {
    enum class Kind { None, Expired, Replied, Stopped } kind = Kind::None;
    Ipv4 from = 0;          // the router (Expired) or the host (Replied)
    std::uint8_t code = 0;  // the reply's code field
};

struct EchoMatch {
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    bool exactSequence = false;  // else any sequence not below it matches
    bool acceptExpired = true;   // time-exceeded messages that quote our request
};

// Drops what is still queued on a reader (late answers to earlier requests), then sends the
// request: the wait that follows starts from an empty queue, however long the pause before it.
// Returns what SendTo returns.
long SendFresh(const Socket& socket, Ipv4 address, std::span<const std::uint8_t> request);

// Waits up to the time-out (milliseconds) for a matching answer.
EchoAnswer AwaitEchoAnswer(const Socket& socket, const EchoMatch& match, std::uint32_t timeoutMs,
                           std::stop_token stop);

}  // namespace vtx
