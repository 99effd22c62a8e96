#pragma once
// The four statistics of the node list that the charts show: online against offline, Windows
// against other systems, NetBIOS answering or not, SNMP answering or not; for all scan ranges
// or for one.

#include <cstdint>
#include <optional>

namespace vtx {

class ScanEngine;

struct NodeStatistics {
    std::int32_t online = 0, offline = 0;
    std::int32_t windows = 0, notWindows = 0;
    std::int32_t netbiosActive = 0, netbiosInactive = 0;
    std::int32_t snmpActive = 0, snmpInactive = 0;
    bool operator==(const NodeStatistics&) const = default;
};

// `range`: nothing for all ranges, else the range's index. Takes vtxData itself. Online and
// offline are the engine's counters (or the range's); the other three count the nodes that are
// not offline, a node still being checked ("?") counting as answering.
NodeStatistics CountStatistics(ScanEngine& engine, std::optional<std::size_t> range);

}  // namespace vtx
