// What the readers' filters let through, with real sockets: crafted ICMP messages sent to
// loopback reach every raw ICMP socket of the machine, and each reader must queue exactly its own.
#include "common/icmp_filter.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "common/echo_request.h"
#include "common/icmp_view.h"
#include "common/icmp_wait.h"

namespace vtx {
namespace {

// Of this process, so that tests running beside it (each a process of its own) never share
// them; its two bytes differ, so that the byte-swapped identifier is another one.
std::uint16_t OwnIdentifier() {
    auto id = static_cast<std::uint16_t>(0x8000 | (::getpid() & 0x7FFF));
    if ((id >> 8) == (id & 0xFF)) id ^= 1;
    return id;
}
const std::uint16_t kOurId = OwnIdentifier();
const std::uint16_t kSwappedId = static_cast<std::uint16_t>((kOurId << 8) | (kOurId >> 8));
const std::uint16_t kOurUdpPort = static_cast<std::uint16_t>(40000 + ::getpid() % 20000);
const Ipv4 kLoopback = 0x7F000001;

using Bytes = std::vector<std::uint8_t>;

void PutLowFirst(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// An ICMP message whose bytes 6-7 carry `marker` (the sequence of an echo message, the unused
// half-word of an error), so that the reader can tell which case reached it.
Bytes Message(std::uint8_t type, std::uint8_t code, std::uint16_t marker, const Bytes& rest = {}) {
    Bytes m(8 + rest.size(), 0);
    m[0] = type;
    m[1] = code;
    PutLowFirst(m, 6, marker);
    std::copy(rest.begin(), rest.end(), m.begin() + 8);
    return m;
}

Bytes EchoMessage(std::uint8_t type, std::uint16_t id, std::uint16_t marker) {
    Bytes m = Message(type, 0, marker);
    PutLowFirst(m, 4, id);
    return m;
}

// The start of a datagram as an error message quotes it: an IP header (with `optionWords` words
// of options) and the first 8 bytes of what it carried.
Bytes Quoted(std::uint8_t protocol, const Bytes& first8, int optionWords = 0) {
    const std::size_t header = 20 + 4 * static_cast<std::size_t>(optionWords);
    Bytes q(header + first8.size(), 0);
    q[0] = static_cast<std::uint8_t>(0x40 | (5 + optionWords));
    q[8] = 1;
    q[9] = protocol;
    for (std::size_t i = 20; i < header; ++i) q[i] = 1;  // no-operation options
    std::copy(first8.begin(), first8.end(), q.begin() + static_cast<std::ptrdiff_t>(header));
    return q;
}

Bytes QuotedEcho(std::uint16_t id, std::uint8_t type = kIcmpEchoRequest, int optionWords = 0) {
    return Quoted(1, EchoMessage(type, id, 7), optionWords);
}

Bytes QuotedUdp(std::uint16_t sourcePort, std::uint8_t protocol = 17) {
    Bytes udp(8, 0);
    udp[0] = static_cast<std::uint8_t>(sourcePort >> 8);  // UDP ports in network order
    udp[1] = static_cast<std::uint8_t>(sourcePort & 0xFF);
    udp[3] = 5;
    return Quoted(protocol, udp);
}

struct Case {
    std::uint16_t marker;
    Bytes message;
    const char* what;
};

std::vector<Case> Cases() {
    Bytes cut = Message(kIcmpTimeExceeded, 0, 12, QuotedEcho(kOurId));
    cut.resize(8 + 10);
    return {
        {1, EchoMessage(kIcmpEchoReply, kOurId, 1), "our echo reply"},
        {2, EchoMessage(kIcmpEchoReply, kSwappedId, 2), "another's reply (our id's bytes swapped)"},
        // The request is not ours to read; the loopback's own reply to it is (as marker 3).
        {3, EchoMessage(kIcmpEchoRequest, kOurId, 3), "a request carrying our id"},
        {4, Message(kIcmpTimeExceeded, 0, 4, QuotedEcho(kOurId)), "expired, our request"},
        {5, Message(kIcmpTimeExceeded, 0, 5, QuotedEcho(static_cast<std::uint16_t>(kOurId + 1))), "expired, another's request"},
        {6, Message(kIcmpTimeExceeded, 0, 6, QuotedEcho(kOurId, kIcmpEchoReply)),
         "expired, quoting a reply"},
        {7, Message(kIcmpTimeExceeded, 0, 7, QuotedEcho(kOurId, kIcmpEchoRequest, 1)),
         "expired, our request with IP options"},
        {8, Message(kIcmpUnreachable, 1, 8, QuotedEcho(kOurId)), "unreachable, our request"},
        {9, Message(kIcmpUnreachable, 3, 9, QuotedUdp(kOurUdpPort)), "closed port, our probe"},
        {10, Message(kIcmpUnreachable, 3, 10, QuotedUdp(kOurUdpPort + 1)),
         "closed port, another's probe"},
        {11, Message(kIcmpUnreachable, 1, 11, QuotedUdp(kOurUdpPort)), "host unreachable, UDP"},
        {12, cut, "expired, quote cut short"},
        {13, Message(kIcmpUnreachable, 3, 13, QuotedUdp(kOurUdpPort, 6)), "closed port, TCP"},
    };
}

void Send(const Socket& sender, Bytes message) {
    PutLowFirst(message, 2, 0);
    PutLowFirst(message, 2, InternetChecksum(message));
    ASSERT_EQ(SendTo(sender, kLoopback, 0, message), static_cast<long>(message.size()));
}

constexpr std::uint16_t kRequestMark = 1000;

// The markers of what reached the socket (an echo request's plus kRequestMark), read until it
// stays quiet for a while.
std::set<std::uint16_t> MarkersQueued(const Socket& socket) {
    std::set<std::uint16_t> markers;
    std::array<std::uint8_t, 1500> buffer{};
    pollfd readable{socket.fd(), POLLIN, 0};
    while (::poll(&readable, 1, 300) > 0) {
        Ipv4 from = 0;
        const long n = ReceiveFrom(socket, buffer, from);
        if (n <= 0) break;
        const auto view = ReadIcmpDatagram({buffer.data(), static_cast<std::size_t>(n)});
        if (view) {
            markers.insert(static_cast<std::uint16_t>(
                view->sequence + (view->type == kIcmpEchoRequest ? kRequestMark : 0)));
        }
    }
    return markers;
}

TEST(IcmpFilter, EachReaderQueuesExactlyItsOwnMessages) {
    auto probe = OpenRawIcmp(64);
    if (!probe) GTEST_SKIP() << "no raw ICMP socket here";
    auto traceroute = OpenIcmpReader(64, {.identifier = kOurId, .expired = true});
    auto closedPorts = OpenIcmpReader(64, {.echoReplies = false, .closedPortsOf = kOurUdpPort});
    auto refusals = OpenIcmpReader(64, {.identifier = kOurId, .echoReplies = false,
                                        .unreachable = true});
    auto sender = OpenIcmpSender(64);
    ASSERT_TRUE(traceroute && closedPorts && refusals && sender);
    // One sender with IP options of its own: the filters must find the ICMP header behind them.
    auto withOptions = OpenRawIcmp(64);
    ASSERT_TRUE(withOptions);
    const std::uint8_t options[4] = {1, 1, 1, 0};
    ASSERT_EQ(::setsockopt(withOptions.value().fd(), IPPROTO_IP, IP_OPTIONS, options,
                           sizeof options), 0);

    for (const Case& c : Cases()) Send(sender.value(), c.message);
    Send(withOptions.value(), EchoMessage(kIcmpEchoReply, kOurId, 100));

    EXPECT_EQ(MarkersQueued(traceroute.value()), (std::set<std::uint16_t>{1, 3, 4, 7, 100}));
    EXPECT_EQ(MarkersQueued(closedPorts.value()), (std::set<std::uint16_t>{9}));
    EXPECT_EQ(MarkersQueued(refusals.value()), (std::set<std::uint16_t>{8}));
    EXPECT_TRUE(MarkersQueued(sender.value()).empty()) << "a sender queues nothing";
}

// A reader that waited unread while others' answers flowed still gets the answer to its next
// request: nothing of theirs was queued, and what was its own but late is dropped first.
TEST(IcmpFilter, AnswerArrivesAfterAPauseInBusyTraffic) {
    auto reader = OpenIcmpReader(64, {.identifier = kOurId});
    if (!reader) GTEST_SKIP() << "no raw ICMP socket here";
    auto sender = OpenIcmpSender(64);
    ASSERT_TRUE(sender);
    // More than a receive queue holds: without the filter the fresh answer would be dropped.
    for (std::uint16_t i = 0; i < 3000; ++i) {
        Send(sender.value(), EchoMessage(kIcmpEchoReply, static_cast<std::uint16_t>(kOurId + 1), i));
    }
    std::array<std::uint8_t, kEngineEchoLength> request{};
    for (std::uint16_t late = 0; late < 3; ++late) {  // our own, answered while we paused
        BuildEchoRequest(request, late, kOurId, 0);
        ASSERT_GT(SendTo(reader.value(), kLoopback, 0, request), 0);
    }
    ::poll(nullptr, 0, 100);
    BuildEchoRequest(request, 9, kOurId, 0);
    ASSERT_GT(SendFresh(reader.value(), kLoopback, request), 0);
    std::array<std::uint8_t, 1500> buffer{};
    Ipv4 from = 0;
    const long n = ReceiveFrom(reader.value(), buffer, from);
    ASSERT_GT(n, 0);
    const auto view = ReadIcmpDatagram({buffer.data(), static_cast<std::size_t>(n)});
    ASSERT_TRUE(view);
    EXPECT_EQ(view->type, kIcmpEchoReply);
    EXPECT_EQ(view->sequence, 9) << "the first thing read is the answer to the fresh request";
}

}  // namespace
}  // namespace vtx
