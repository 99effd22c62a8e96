#include "common/interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

namespace vtx {

Result<std::vector<NetInterface>, std::string> ListInterfaces() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::string(std::strerror(errno));
    std::vector<NetInterface> found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        NetInterface entry;
        entry.address = FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if (i->ifa_netmask) {
            entry.mask =
                FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        }
        entry.up = (i->ifa_flags & IFF_UP) != 0;
        entry.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        entry.index = ::if_nametoindex(i->ifa_name);
        found.push_back(entry);
    }
    ::freeifaddrs(list);
    return found;
}

std::vector<NetInterface> ScannableInterfaces(const std::vector<NetInterface>& all) {
    std::vector<NetInterface> out;
    for (const auto& i : all) {
        if (!i.loopback && i.address != 0) out.push_back(i);
    }
    return out;
}

Ipv4 NetworkFirst(const NetInterface& i) { return i.address & i.mask; }
Ipv4 NetworkLast(const NetInterface& i) { return (i.address & i.mask) + ~i.mask; }

}  // namespace vtx
