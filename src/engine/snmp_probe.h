#pragma once
// The SNMP presence probe: a GetRequest for sysDescr.0 per community (SNMPv1 or v2c), or one
// SNMPv3 engine discovery, to UDP port 161. The answer is not decoded; that an agent answers is
// what the node list records.

#include <cstdint>
#include <string>
#include <vector>

#include "common/address.h"
#include "common/snmp_messages.h"
#include "common/socket.h"

namespace vtx {

inline constexpr std::uint16_t kSnmpPort = 161;

// SNMPv1 and v2c: one request per community, in list order, without pause; SNMPv3: one engine
// discovery, whatever the communities. The caller holds snmpMutex; send failures are ignored.
void SendSnmpProbe(const Socket& socket, Ipv4 address, const std::vector<std::string>& communities,
                   std::uint16_t port = kSnmpPort, SnmpVersion version = SnmpVersion::V1);

}  // namespace vtx
