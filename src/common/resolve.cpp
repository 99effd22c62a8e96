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

std::optional<Ipv4> ForwardLookup(const std::string& name) {
    if (name.empty()) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    Ipv4 address = 0;
    if (found->ai_addr && found->ai_addr->sa_family == AF_INET) {
        address = FromNetworkOrder(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    }
    ::freeaddrinfo(found);
    if (address == 0) return std::nullopt;
    return address;
}

std::optional<std::string> LookUpUnlessStopped(NameLookup lookup, Ipv4 address,
                                               std::stop_token stop) {
    auto name = RunUnlessStopped<std::optional<std::string>>([lookup, address] { return lookup(address); },
                                                            std::move(stop));
    return name ? std::move(*name) : std::nullopt;
}

}  // namespace vtx
