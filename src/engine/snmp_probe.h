#pragma once
// The SNMP presence probe: one SNMPv1 GetRequest for sysDescr.0 per community, to UDP port 161.
// The answer is not decoded; that an agent answers is what the node list records.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/address.h"
#include "common/socket.h"

namespace vtx {

inline constexpr std::uint16_t kSnmpPort = 161;

// n + 34 bytes for a community of n bytes (cut to 31).
std::vector<std::uint8_t> BuildSnmpPresenceRequest(std::string_view community);

// One request per community, in list order, without pause. The caller holds snmpMutex; send
// failures are ignored.
void SendSnmpProbe(const Socket& socket, Ipv4 address, const std::vector<std::string>& communities,
                   std::uint16_t port = kSnmpPort);

// True when the datagram has the shape of an SNMP response: a message sequence holding an
// integer version, an octet-string community and a GetResponse PDU. Error status and request id
// are not looked at: an agent that refuses the community still answers SNMP.
bool IsSnmpResponse(std::span<const std::uint8_t> datagram);

}  // namespace vtx
