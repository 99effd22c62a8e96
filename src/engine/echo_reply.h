#pragma once
// Turning one echo reply of a refresh into a node update.

#include <chrono>
#include <cstdint>

#include "engine/scan_engine.h"

namespace vtx {

// Starts the IP check of a node that came online. Called with "VTXdata" held; must not block.
class IpCheckStarter {
public:
    virtual ~IpCheckStarter() = default;
    virtual void StartIpCheck(NodeRow& row) = 0;
};

// A reply from `source` with the IP TTL and ICMP code it carried, while the engine accepts
// replies: a new node row, or a known node back online, with its first distance and its OS
// class, and one IP check for it. The class comes only from a reply that can answer a code-30
// request; otherwise a known node keeps its class and a new one is left for its IP check. A node already online in this refresh gets nothing more.
// Runs on the echo receiver thread; holds "VTXdata" throughout (it never waits on the network)
// and tells the view after releasing it. False when the engine does not accept replies now.
// `receivedAt` is when the reply came off the socket: the node's round-trip time runs from the
// cycle's send to it.
bool HandleEchoReply(ScanEngine& engine, IpCheckStarter& checks, Ipv4 source, std::uint8_t ttl,
                     std::uint8_t code,
                     std::chrono::steady_clock::time_point receivedAt = std::chrono::steady_clock::now());

}  // namespace vtx
