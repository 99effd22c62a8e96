#pragma once
// TCP connections that never wait longer than their caller allows: a non-blocking connect
// watched in short slices, so a silent host costs the given time-out and a stop request ends the
// wait at once (not the system's two minutes per port).

#include "common/address.h"
#include "common/socket.h"

#include <cstdint>
#include <stop_token>

namespace vtx {

// Starts a non-blocking connect; an invalid socket when it failed at once (refused, unreachable,
// no socket to spare).
Socket StartTcpConnect(Ipv4 address, int port);

// After the socket turned writable: whether the connect succeeded.
bool TcpConnected(const Socket& socket);

enum class ConnectOutcome { Connected, Failed, TimedOut, Stopped };

// Connects to address:port within the time-out; the socket (non-blocking) is valid when the
// outcome is Connected.
struct TcpConnection {
    ConnectOutcome outcome = ConnectOutcome::Failed;
    Socket socket;
};
TcpConnection OpenTcpConnection(Ipv4 address, int port, std::uint32_t timeoutMs,
                                std::stop_token stop);

// Connects to address:port within the time-out and closes the connection again.
ConnectOutcome ConnectWithin(Ipv4 address, int port, std::uint32_t timeoutMs, std::stop_token stop);

}  // namespace vtx
