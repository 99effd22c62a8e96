#include "engine/os_probe.h"

#include <array>

#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/icmp_wait.h"
#include "common/socket.h"
#include "common/ticks.h"

namespace vtx {

std::optional<std::uint8_t> FirstPassReplyCode(Ipv4 address, std::uint32_t timeoutMs,
                                               std::stop_token stop) {
    const auto id = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
    auto opened = OpenIcmpReader(30, {.identifier = id});  // our echo reply is all this wait takes
    if (!opened) return std::nullopt;
    const Socket& socket = opened.value();
    std::array<std::uint8_t, kEngineEchoLength> request{};
    BuildEchoRequest(request, 0, id, kFirstPassCode);
    if (SendTo(socket, address, 0, request) < 0) return std::nullopt;
    const EchoAnswer answer =
        AwaitEchoAnswer(socket, {id, 0, /*exactSequence=*/true, /*acceptExpired=*/false},
                        timeoutMs, stop);
    if (answer.kind != EchoAnswer::Kind::Replied) return std::nullopt;
    return answer.code;
}

}  // namespace vtx
