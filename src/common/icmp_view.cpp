#include "common/icmp_view.h"

namespace vtx {

namespace {

constexpr std::size_t kIcmpHeaderLength = 8;
constexpr std::size_t kMinIpHeaderLength = 20;

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

Ipv4 Be32(const std::uint8_t* p) {
    return (static_cast<Ipv4>(p[0]) << 24) | (static_cast<Ipv4>(p[1]) << 16) |
           (static_cast<Ipv4>(p[2]) << 8) | static_cast<Ipv4>(p[3]);
}

// Length of the IP header that starts the bytes, or 0 when it is not a usable IPv4 header.
std::size_t IpHeaderLength(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMinIpHeaderLength) return 0;
    const std::size_t length = static_cast<std::size_t>(bytes[0] & 0x0F) * 4;
    if (length < kMinIpHeaderLength || length > bytes.size()) return 0;
    return length;
}

std::optional<QuotedRequest> ReadQuoted(std::span<const std::uint8_t> quoted) {
    const std::size_t ipLength = IpHeaderLength(quoted);
    if (ipLength == 0 || quoted.size() < ipLength + kIcmpHeaderLength) return std::nullopt;
    const std::uint8_t* icmp = quoted.data() + ipLength;
    return QuotedRequest{Be32(quoted.data() + 16), icmp[0], Le16(icmp + 4), Le16(icmp + 6)};
}

}  // namespace

std::optional<IcmpView> ReadIcmpDatagram(std::span<const std::uint8_t> datagram) {
    const std::size_t ipLength = IpHeaderLength(datagram);
    if (ipLength == 0 || datagram.size() < ipLength + kIcmpHeaderLength) return std::nullopt;
    const std::uint8_t* icmp = datagram.data() + ipLength;
    IcmpView view;
    view.source = Be32(datagram.data() + 12);
    view.ttl = datagram[8];
    view.type = icmp[0];
    view.code = icmp[1];
    view.identifier = Le16(icmp + 4);
    view.sequence = Le16(icmp + 6);
    if (view.type == kIcmpTimeExceeded || view.type == kIcmpUnreachable) {
        view.quoted = ReadQuoted(datagram.subspan(ipLength + kIcmpHeaderLength));
    }
    return view;
}

}  // namespace vtx
