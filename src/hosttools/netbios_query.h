#pragma once
// A NetBIOS status query of one host on a socket of its own, for callers without the engine's
// NetBIOS receiver (the command line).

#include <cstdint>
#include <optional>
#include <stop_token>

#include "common/address.h"
#include "engine/netbios.h"

namespace vtx {

// Sends the query to port 137 of the address and waits up to the time-out for its answer.
std::optional<NbtSummary> QueryNetbiosStatus(Ipv4 address, std::uint32_t timeoutMs, std::stop_token stop,
                                             std::uint16_t port = kNetbiosPort);

}  // namespace vtx
