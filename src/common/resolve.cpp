#include "common/resolve.h"

#include <netdb.h>
#include <netinet/in.h>

namespace vtx {

std::optional<std::string> ReverseLookup(Ipv4 address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = ToNetworkOrder(address);
    char host[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host,
                      nullptr, 0, NI_NAMEREQD) != 0) {
        return std::nullopt;
    }
    return std::string(host);
}

}  // namespace vtx
