#pragma once
// The engine's permanent receivers: echo replies on a raw ICMP socket, NetBIOS status answers on
// the UDP socket of local port 12035, SNMP answers on the one of 12066. Each runs on its own
// thread from the engine's start to its end and is stopped through its stop token.

#include <chrono>
#include <cstdint>
#include <span>
#include <stop_token>

#include "common/socket.h"
#include "engine/echo_reply.h"
#include "engine/scan_engine.h"

namespace vtx {

// Idle back-off of the UDP receivers: a datagram resets it to 0, so bursts are read without
// pause; each empty read waits it (at least 1 ms, and no longer than until the next datagram
// arrives) and then, while below 200 ms, grows it by pingPauseMs. The first wait is 500 ms.
inline constexpr std::uint32_t kFirstBackoffMs = 500;
constexpr std::uint32_t GrowBackoff(std::uint32_t backoffMs, std::uint32_t pingPauseMs) {
    return backoffMs < 200 ? backoffMs + pingPauseMs : backoffMs;
}

// One datagram that reached the NetBIOS socket. Only an NBSTAT answer from the NetBIOS port
// (`peerPort`) counts; anything else is logged as corrupt and dropped.
void HandleNbtDatagram(ScanEngine& engine, Ipv4 source, std::uint16_t sourcePort,
                       std::span<const std::uint8_t> datagram, std::uint16_t peerPort);

// One datagram that reached the SNMP socket. An SNMP response from the SNMP port marks a known
// node "ON", whatever its error status; anything else is dropped.
void HandleSnmpDatagram(ScanEngine& engine, Ipv4 source, std::uint16_t sourcePort,
                        std::span<const std::uint8_t> datagram, std::uint16_t peerPort);

// One datagram read from the echo receiver's raw socket: an echo reply (type 0) carrying the
// engine's identifier is handed to HandleEchoReply while replies are accepted; echo requests
// (this machine's own, seen on raw sockets when it pings one of its addresses) and every other
// message are not replies. `receivedAt`: when it came off the socket.
void HandleIcmpDatagram(ScanEngine& engine, IpCheckStarter& checks,
                        std::span<const std::uint8_t> datagram,
                        std::chrono::steady_clock::time_point receivedAt = std::chrono::steady_clock::now());

void RunNbtReceiver(ScanEngine& engine, const Socket& socket, std::uint16_t peerPort,
                    std::stop_token stop);
void RunSnmpReceiver(ScanEngine& engine, const Socket& socket, std::uint16_t peerPort,
                     std::stop_token stop);
// `socket` is a raw ICMP socket with TTL 30; the receiver first pings 127.0.0.1 from it.
void RunEchoReceiver(ScanEngine& engine, IpCheckStarter& checks, const Socket& socket,
                     std::stop_token stop);

}  // namespace vtx
