#include "common/snmp_messages.h"

#include <optional>

#include "common/socket.h"
#include "common/wait.h"

namespace vtx {

namespace {

constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kGetResponse = 0xA2;
constexpr std::uint8_t kReport = 0xA8;

// The GetRequest PDU for sysDescr.0, request id 1.
constexpr std::uint8_t kGetSysDescr[] = {
    0xA0, 0x19,                    // GetRequest PDU, 25 bytes
    0x02, 0x01, 0x01,              // request id 1
    0x02, 0x01, 0x00,              // error status 0
    0x02, 0x01, 0x00,              // error index 0
    0x30, 0x0E, 0x30, 0x0C,        // one variable binding
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,  // 1.3.6.1.2.1.1.1.0
    0x05, 0x00};                   // NULL

// One BER element: its tag, and where its contents lie.
struct Element {
    std::uint8_t tag;
    std::size_t contentStart;
    std::size_t contentLength;
    std::size_t End() const { return contentStart + contentLength; }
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

// msgVersion 3: header, security parameters, then the scoped PDU in the clear (whose PDU must be
// a Response or a Report) or encrypted.
bool IsVersion3Answer(std::span<const std::uint8_t> inner, const Element& version) {
    const auto header = ReadElement(inner, version.End());
    if (!header || header->tag != kSequence) return false;
    const auto security = ReadElement(inner, header->End());
    if (!security || security->tag != kOctetString) return false;
    const auto scoped = ReadElement(inner, security->End());
    if (!scoped) return false;
    if (scoped->tag == kOctetString) return true;
    if (scoped->tag != kSequence) return false;
    const auto engine = ReadElement(inner, scoped->contentStart);
    if (!engine || engine->tag != kOctetString) return false;
    const auto context = ReadElement(inner, engine->End());
    if (!context || context->tag != kOctetString) return false;
    const auto pdu = ReadElement(inner, context->End());
    return pdu && (pdu->tag == kGetResponse || pdu->tag == kReport);
}

}  // namespace

std::vector<std::uint8_t> BuildSnmpPresenceRequest(std::string_view community,
                                                   SnmpVersion version) {
    community = community.substr(0, kMaxSnmpCommunity);
    const auto n = static_cast<std::uint8_t>(community.size());
    const std::uint8_t versionByte = version == SnmpVersion::V2c ? 0x01 : 0x00;
    std::vector<std::uint8_t> request;
    request.reserve(n + 34u);
    for (std::uint8_t b : {std::uint8_t{0x30}, static_cast<std::uint8_t>(n + 32), std::uint8_t{0x02},
                           std::uint8_t{0x01}, versionByte, std::uint8_t{0x04}, n}) {
        request.push_back(b);
    }
    for (char c : community) request.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : kGetSysDescr) request.push_back(b);
    return request;
}

std::vector<std::uint8_t> BuildSnmpDiscoveryRequest() {
    std::vector<std::uint8_t> request = {
        0x30, 0x46,                                // message, 70 bytes
        0x02, 0x01, 0x03,                          // msgVersion 3
        0x30, 0x0E,                                // msgGlobalData
        0x02, 0x01, 0x01,                          //   msgID 1
        0x02, 0x03, 0x00, 0xFF, 0xE3,              //   msgMaxSize 65507
        0x04, 0x01, 0x04,                          //   msgFlags: reportable, no auth, no priv
        0x02, 0x01, 0x03,                          //   msgSecurityModel: USM
        0x04, 0x10, 0x30, 0x0E,                    // msgSecurityParameters
        0x04, 0x00,                                //   authoritative engine id: none yet
        0x02, 0x01, 0x00, 0x02, 0x01, 0x00,        //   engine boots and time 0
        0x04, 0x00, 0x04, 0x00, 0x04, 0x00,        //   user, auth and priv parameters empty
        0x30, 0x1F,                                // scoped PDU
        0x04, 0x00, 0x04, 0x00};                   //   context engine id and name empty
    for (std::uint8_t b : kGetSysDescr) request.push_back(b);
    return request;
}

bool IsSnmpResponse(std::span<const std::uint8_t> datagram) {
    const auto message = ReadElement(datagram, 0);
    if (!message || message->tag != kSequence) return false;
    const auto inner = datagram.subspan(message->contentStart, message->contentLength);
    const auto version = ReadElement(inner, 0);
    if (!version || version->tag != kInteger) return false;
    if (version->contentLength == 1 && inner[version->contentStart] == 3)
        return IsVersion3Answer(inner, *version);
    const auto community = ReadElement(inner, version->End());
    if (!community || community->tag != kOctetString) return false;
    const auto pdu = ReadElement(inner, community->End());
    return pdu && pdu->tag == kGetResponse;
}

bool SnmpAgentAnswers(Ipv4 address, std::uint16_t port, std::span<const std::uint8_t> request,
                      std::uint32_t timeoutMs, std::stop_token stop) {
    auto socket = OpenUdpBound(0, true);
    if (!socket || SendTo(socket.value(), address, port, request) < 0)
        return false;
    long leftUs = static_cast<long>(timeoutMs) * 1000;
    std::uint8_t buffer[2048];
    while (leftUs > 0 && !stop.stop_requested()) {
        if (!WaitSliceForReadable(socket.value().fd(), leftUs))
            continue;
        Ipv4 from = 0;
        std::uint16_t fromPort = 0;
        const long got = ReceiveFrom(socket.value(), buffer, from, fromPort);
        if (got > 0 && from == address && fromPort == port &&
            IsSnmpResponse({buffer, static_cast<std::size_t>(got)})) {
            return true;
        }
    }
    return false;
}

}  // namespace vtx
