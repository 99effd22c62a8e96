#pragma once
// The SNMP datagrams the program builds by hand: the presence request of each check (SNMPv1 or
// v2c, one per community; or an SNMPv3 engine discovery) and the test of whether a datagram is an
// agent's answer. The answer's contents are never looked at beyond that.

#include <cstdint>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

#include "common/address.h"
#include "common/snmp_access.h"

namespace vtx {

inline constexpr std::size_t kMaxSnmpCommunity = 31;

// A GetRequest for sysDescr.0 (request id 1): n + 34 bytes for a community of n bytes (cut to
// 31). SNMPv1 by default; SNMPv2c differs only in the version's byte.
std::vector<std::uint8_t> BuildSnmpPresenceRequest(std::string_view community,
                                                   SnmpVersion version = SnmpVersion::V1);

// An SNMPv3 engine discovery (RFC 3414, 4): a reportable, unauthenticated GetRequest for
// sysDescr.0 with an empty engine id and user, 72 bytes. Every SNMPv3 agent answers it with a
// Report, whatever users it knows.
std::vector<std::uint8_t> BuildSnmpDiscoveryRequest();

// True when the datagram has the shape of an agent's answer: an SNMPv1 or v2c message holding a
// GetResponse, or an SNMPv3 message holding a Response or a Report (or an encrypted PDU). Error
// status and request id are not looked at: an agent that refuses the community still answers
// SNMP.
bool IsSnmpResponse(std::span<const std::uint8_t> datagram);

// Sends the request from a port of its own and waits up to `timeoutMs` (in slices a stop cuts
// short) for an answer of that shape from the address and port it went to.
bool SnmpAgentAnswers(Ipv4 address, std::uint16_t port, std::span<const std::uint8_t> request,
                      std::uint32_t timeoutMs, std::stop_token stop);

}  // namespace vtx
