#pragma once
// The node list's "MAC / Produttore" text: the hardware address, then its maker after one blank
// ("00:1B:21:0A:0B:0C Intel Corporate"); the address alone when no list names its maker; "-"
// for a node without one (behind a router, or not seen on the LAN yet).

#include <string>
#include <string_view>

#include "hwaddr/hardware_address.h"

namespace vtx {

inline constexpr char kMacCaption[] = "MAC / Produttore";

std::string MacColumnText(const HardwareAddress& address, std::string_view maker);

struct MacColumnParts {
    std::string mac;     // empty for "-"
    std::string vendor;  // empty when no maker is known
};
MacColumnParts SplitMacColumn(std::string_view text);

}  // namespace vtx
