#pragma once
// The kernel's IPv4 neighbour table (what ARP has learnt), read with one rtnetlink dump: the
// replies of a sweep have filled it, so reading it costs no traffic.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/address.h"
#include "common/result.h"
#include "hwaddr/hardware_address.h"

namespace vtx {

struct Neighbour {
    Ipv4 address = 0;
    HardwareAddress hardware;
};

// The neighbours with a known hardware address (reachable, stale, being checked, or set by
// hand), sorted by address, one per address. The error names what failed.
Result<std::vector<Neighbour>, std::string> ReadNeighbourTable();

// The hardware address the system has learnt for one neighbour, now; nothing when it has none
// (a host behind a router, or one that did not answer).
std::optional<HardwareAddress> NeighbourHardware(Ipv4 address);

// The hardware address of `address` in a table ReadNeighbourTable gave.
std::optional<HardwareAddress> FindNeighbour(const std::vector<Neighbour>& table, Ipv4 address);

// What one buffer of a dump's reply holds: its neighbours, whether the dump ended in it, and
// the error the kernel answered (0 without one). Messages that do not fit the buffer end it.
struct NeighbourDumpPart {
    std::vector<Neighbour> neighbours;
    bool done = false;
    int error = 0;
};
NeighbourDumpPart ParseNeighbourMessages(std::span<const std::uint8_t> buffer);

}  // namespace vtx
