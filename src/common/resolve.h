#pragma once
// Name lookups. They block (hosts file, DNS): call them from worker threads only.

#include <optional>
#include <stop_token>
#include <string>

#include "common/address.h"

namespace vtx {

// The host name of the address, or nothing when it has none.
std::optional<std::string> ReverseLookup(Ipv4 address);

using NameLookup = std::optional<std::string> (*)(Ipv4 address);

// Runs the lookup on a helper thread and waits for it unless a stop comes first: the system's
// resolver cannot be interrupted and may wait several seconds for a silent name server. A
// stopped wait gives nothing at once; the helper finishes on its own and its answer is dropped.
std::optional<std::string> LookUpUnlessStopped(NameLookup lookup, Ipv4 address,
                                               std::stop_token stop);

}  // namespace vtx
