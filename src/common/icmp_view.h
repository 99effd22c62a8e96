#pragma once
// A bounds-checked view of a datagram read from a raw ICMP socket (it starts with the IP header).
// Nothing here trusts the datagram: a short or inconsistent one gives no view.

#include <cstdint>
#include <optional>
#include <span>

#include "common/address.h"

namespace vtx {

inline constexpr std::uint8_t kIcmpEchoReply = 0;
inline constexpr std::uint8_t kIcmpUnreachable = 3;
inline constexpr std::uint8_t kIcmpEchoRequest = 8;
inline constexpr std::uint8_t kIcmpTimeExceeded = 11;

// The request an error message (time exceeded, unreachable) quotes back.
struct QuotedRequest {
    Ipv4 destination = 0;  // where the expired or refused request was going
    std::uint8_t type = 0;
    std::uint16_t identifier = 0;  // read low byte first, as our requests store it
    std::uint16_t sequence = 0;
};

struct IcmpView {
    Ipv4 source = 0;
    std::uint8_t ttl = 0;  // IP header byte 8
    std::uint8_t type = 0;
    std::uint8_t code = 0;
    std::uint16_t identifier = 0;  // ICMP bytes 4-5, low byte first
    std::uint16_t sequence = 0;    // ICMP bytes 6-7, low byte first
    std::optional<QuotedRequest> quoted;  // for time exceeded and unreachable, when complete
};

std::optional<IcmpView> ReadIcmpDatagram(std::span<const std::uint8_t> datagram);

}  // namespace vtx
