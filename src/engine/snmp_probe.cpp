#include "engine/snmp_probe.h"

#include <optional>

#include "engine/settings.h"

namespace vtx {

namespace {

constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kGetResponse = 0xA2;

// One BER element: its tag, and where its contents lie.
struct Element {
    std::uint8_t tag;
    std::size_t contentStart;
    std::size_t contentLength;
};

std::optional<Element> ReadElement(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 2 > bytes.size()) return std::nullopt;
    const std::uint8_t tag = bytes[at];
    std::size_t length = bytes[at + 1];
    std::size_t start = at + 2;
    if (length & 0x80) {
        const std::size_t octets = length & 0x7F;
        if (octets == 0 || octets > 4 || start + octets > bytes.size()) return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < octets; ++i) length = (length << 8) | bytes[start + i];
        start += octets;
    }
    if (length > bytes.size() - start) return std::nullopt;
    return Element{tag, start, length};
}

}  // namespace

std::vector<std::uint8_t> BuildSnmpPresenceRequest(std::string_view community) {
    community = community.substr(0, SnmpSettings::kMaxCommunity);
    const auto n = static_cast<std::uint8_t>(community.size());
    static constexpr std::uint8_t kGetSysDescr[] = {
        0xA0, 0x19,                    // GetRequest PDU, 25 bytes
        0x02, 0x01, 0x01,              // request id 1
        0x02, 0x01, 0x00,              // error status 0
        0x02, 0x01, 0x00,              // error index 0
        0x30, 0x0E, 0x30, 0x0C,        // one variable binding
        0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,  // 1.3.6.1.2.1.1.1.0
        0x05, 0x00};                   // NULL
    std::vector<std::uint8_t> request;
    request.reserve(n + 34u);
    for (std::uint8_t b : {std::uint8_t{0x30}, static_cast<std::uint8_t>(n + 32), std::uint8_t{0x02},
                           std::uint8_t{0x01}, std::uint8_t{0x00}, std::uint8_t{0x04}, n}) {
        request.push_back(b);
    }
    for (char c : community) request.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : kGetSysDescr) request.push_back(b);
    return request;
}

void SendSnmpProbe(const Socket& socket, Ipv4 address,
                   const std::vector<std::string>& communities, std::uint16_t port) {
    for (const auto& community : communities) {
        SendTo(socket, address, port, BuildSnmpPresenceRequest(community));
    }
}

bool IsSnmpResponse(std::span<const std::uint8_t> datagram) {
    const auto message = ReadElement(datagram, 0);
    if (!message || message->tag != kSequence) return false;
    const auto inner = datagram.subspan(message->contentStart, message->contentLength);
    const auto version = ReadElement(inner, 0);
    if (!version || version->tag != kInteger) return false;
    const auto community = ReadElement(inner, version->contentStart + version->contentLength);
    if (!community || community->tag != kOctetString) return false;
    const auto pdu = ReadElement(inner, community->contentStart + community->contentLength);
    return pdu && pdu->tag == kGetResponse;
}

}  // namespace vtx
