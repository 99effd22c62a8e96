#pragma once
// The system's name-lookup files, read the way the C library reads them: which sources the
// "hosts:" line of nsswitch.conf names, and the first name of each address in the hosts file.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/address.h"

namespace vtx {

// The sources of the "hosts:" line in their order, without the [status=action] items; empty
// when there is no such line.
std::vector<std::string> HostsSources(std::string_view nsswitch);

// Each IPv4 address of the hosts file with the first name of the first line that lists it.
// Comments, IPv6 lines and lines without a name are skipped.
std::unordered_map<Ipv4, std::string> ReadHostsNames(std::string_view hosts);

}  // namespace vtx
