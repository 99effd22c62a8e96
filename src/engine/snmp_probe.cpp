#include "engine/snmp_probe.h"

namespace vtx {

void SendSnmpProbe(const Socket& socket, Ipv4 address,
                   const std::vector<std::string>& communities, std::uint16_t port,
                   SnmpVersion version) {
    if (version == SnmpVersion::V3) {
        SendTo(socket, address, port, BuildSnmpDiscoveryRequest());
        return;
    }
    for (const auto& community : communities) {
        SendTo(socket, address, port, BuildSnmpPresenceRequest(community, version));
    }
}

}  // namespace vtx
