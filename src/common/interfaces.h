#pragma once
// The machine's IPv4 interfaces, as the wizard and the scan range dialog list them.

#include <string>
#include <vector>

#include "common/address.h"
#include "common/result.h"

namespace vtx {

struct NetInterface {
    Ipv4 address = 0;
    Ipv4 mask = 0;
    bool up = false;
    bool loopback = false;
    unsigned index = 0;
};

// Every IPv4 address of every interface; the reason when the system refuses the list.
Result<std::vector<NetInterface>, std::string> ListInterfaces();

// The interfaces a user scans from: not loopback, not 0.0.0.0.
std::vector<NetInterface> ScannableInterfaces(const std::vector<NetInterface>& all);

// First and last address of the interface's network (network and broadcast included).
Ipv4 NetworkFirst(const NetInterface& i);
Ipv4 NetworkLast(const NetInterface& i);

}  // namespace vtx
