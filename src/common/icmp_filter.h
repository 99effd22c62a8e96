#pragma once
// What a raw ICMP socket lets through. The system hands every ICMP message the host receives to
// every raw ICMP socket; on a busy network a socket that waits for the answers to its own
// requests would fill with other hosts' echo traffic and lose its own answers. So each reader
// says what is its own (the ICMP type filter and a socket filter on our identifier keep out the
// rest before it is queued), a socket that only sends takes nothing at all, and a reader drops
// what is still queued before each request (SendFresh in icmp_wait.h).

#include <cstdint>
#include <vector>

#include <linux/filter.h>

#include "common/result.h"
#include "common/socket.h"

namespace vtx {

struct IcmpInterest {
    std::uint16_t identifier = 0;   // of our echo requests, as BuildEchoRequest writes it
    bool echoReplies = true;        // echo replies carrying the identifier
    bool expired = false;           // time exceeded, quoting one of our echo requests
    bool unreachable = false;       // destination unreachable, quoting one of our echo requests
    std::uint16_t closedPortsOf = 0;  // else: port unreachable quoting a UDP datagram from this
                                      // local port (the answer to a probe of a closed port)
};

// The socket filter (classic BPF over the datagram as a raw socket reads it, IP header first)
// that passes exactly the messages of interest. An empty interest passes nothing.
std::vector<sock_filter> IcmpFilterProgram(const IcmpInterest& interest);

// Puts the interest in place on the socket: the ICMP type filter and the socket filter, both
// replacing any earlier ones. False when the system refuses either.
bool ReceiveOnly(const Socket& socket, const IcmpInterest& interest);

// A socket that only sends: nothing is queued on it, however long it stays open.
bool ReceiveNothing(const Socket& socket);

// Raw ICMP sockets with the given time-to-live, set up as above.
Result<Socket, SocketError> OpenIcmpReader(int ttl, const IcmpInterest& interest);
Result<Socket, SocketError> OpenIcmpSender(int ttl);

}  // namespace vtx
