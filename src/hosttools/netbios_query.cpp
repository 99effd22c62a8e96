#include "hosttools/netbios_query.h"

#include <array>

#include "common/socket.h"
#include "common/wait.h"

namespace vtx {

std::optional<NbtSummary> QueryNetbiosStatus(Ipv4 address, std::uint32_t timeoutMs, std::stop_token stop,
                                             std::uint16_t port) {
    auto opened = OpenUdpBound(0, false);
    if (!opened) return std::nullopt;
    const Socket& socket = opened.value();
    SendNbstatQuery(socket, address, port);
    long leftUs = static_cast<long>(timeoutMs) * 1000;
    std::array<std::uint8_t, 1500> buffer{};
    while (leftUs > 0 && !stop.stop_requested()) {
        if (!WaitSliceForReadable(socket.fd(), leftUs)) continue;
        Ipv4 from = 0;
        const long n = ReceiveFrom(socket, buffer, from);
        if (n <= 0 || from != address) continue;
        const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(n));
        if (IsNbstatAnswer(datagram)) return ParseNbstat(datagram);
    }
    return std::nullopt;
}

}  // namespace vtx
