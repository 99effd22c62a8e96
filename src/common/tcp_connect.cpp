#include "common/tcp_connect.h"

#include "common/ticks.h"

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace vtx {

namespace {
constexpr std::uint32_t kStopSliceMs = 100;
}

Socket StartTcpConnect(Ipv4 address, int port) {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        return socket;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(address);
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
        errno != EINPROGRESS) {
        socket.close();
    }
    return socket;
}

bool TcpConnected(const Socket& socket) {
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

TcpConnection OpenTcpConnection(Ipv4 address, int port, std::uint32_t timeoutMs,
                                std::stop_token stop) {
    if (stop.stop_requested())
        return {ConnectOutcome::Stopped, {}};
    Socket socket = StartTcpConnect(address, port);
    if (!socket.valid())
        return {ConnectOutcome::Failed, {}};
    const std::uint32_t started = TickCountMs();
    for (;;) {
        if (stop.stop_requested())
            return {ConnectOutcome::Stopped, {}};
        const std::uint32_t spent = TickCountMs() - started;
        if (spent >= timeoutMs)
            return {ConnectOutcome::TimedOut, {}};
        pollfd fd{socket.fd(), POLLOUT, 0};
        const int ready =
            ::poll(&fd, 1, static_cast<int>(std::min(kStopSliceMs, timeoutMs - spent)));
        if (ready < 0 && errno != EINTR)
            return {ConnectOutcome::Failed, {}};
        if (ready > 0) {
            if (!TcpConnected(socket))
                return {ConnectOutcome::Failed, {}};
            return {ConnectOutcome::Connected, std::move(socket)};
        }
    }
}

ConnectOutcome ConnectWithin(Ipv4 address, int port, std::uint32_t timeoutMs,
                             std::stop_token stop) {
    return OpenTcpConnection(address, port, timeoutMs, std::move(stop)).outcome;
}

}  // namespace vtx
