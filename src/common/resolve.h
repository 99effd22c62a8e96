#pragma once
// Name lookups. They block (hosts file, DNS): call them from worker threads only.

#include <optional>
#include <string>

#include "common/address.h"

namespace vtx {

// The host name of the address, or nothing when it has none.
std::optional<std::string> ReverseLookup(Ipv4 address);

}  // namespace vtx
