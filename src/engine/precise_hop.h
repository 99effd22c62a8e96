#pragma once
// Measuring how many routers lie before a host by lowering the TTL of echo requests until one
// dies on the way.

#include <cstdint>
#include <stop_token>

#include "common/address.h"
#include "engine/engine_view.h"

namespace vtx {

struct HopProbeSettings {
    std::uint32_t pingCount = 2;       // unanswered tries per TTL before giving up at it
    std::uint32_t pingTimeoutMs = 1000;  // wait for an answer to each request
};

// The number of routers before the address, starting from the TTL estimate: 0 means the same
// LAN. Without a raw socket, after 20 failed sends or when stopped it gives the estimate.
// Logs "<- PrecHopCount of ..." through the view. Blocks for up to a few timeouts per hop.
int PreciseHopCount(EngineView& view, Ipv4 address, int estimate, HopProbeSettings settings,
                    std::stop_token stop);

}  // namespace vtx
