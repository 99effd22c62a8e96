#pragma once
// Move-only owners of socket descriptors and the few ways we open them. Every failure comes back
// as a typed error; a descriptor is never leaked on a failed option or bind.

#include <cstdint>
#include <span>
#include <string>

#include "common/address.h"
#include "common/result.h"

namespace vtx {

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { close(); }

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void close();
    // Wakes a thread blocked in a receive on this socket (it returns at once), without closing
    // the descriptor under it; the owner closes it after that thread has gone.
    void shutdownBoth() const;

private:
    int fd_ = -1;
};

enum class SocketErrorKind {
    PermissionDenied,  // raw sockets need CAP_NET_RAW (or root)
    AddressInUse,      // a fixed local port is taken, usually by a running copy
    Other,
};

struct SocketError {
    SocketErrorKind kind = SocketErrorKind::Other;
    int errnum = 0;
    std::string operation;  // "socket", "setsockopt(IP_TTL)", "bind", ...
    std::string helper;     // for raw sockets: the helper that was asked, or where it was sought
};

// A sentence for the user: what failed and, for a missing right, how to grant it.
std::string DescribeSocketError(const SocketError& error);

// Raw IPv4 ICMP socket in blocking mode with the given outgoing time-to-live. A process that
// holds the raw-socket right (root, or a service given it) opens it itself; any other asks the
// raw-socket helper (raw_icmp_helper.h), the only program that holds the right. Readers and
// senders take it through icmp_filter.h, which says what may be queued on it.
Result<Socket, SocketError> OpenRawIcmp(int ttl);

// UDP socket bound to the local port on every address; non-blocking when asked.
Result<Socket, SocketError> OpenUdpBound(std::uint16_t localPort, bool nonBlocking);

// TCP stream socket, blocking.
Result<Socket, SocketError> OpenTcp();

// Sends one datagram to address:port (port 0 for raw ICMP). Returns the bytes sent or -1.
long SendTo(const Socket& socket, Ipv4 address, std::uint16_t port,
            std::span<const std::uint8_t> bytes);

// Receives one datagram; gives its length (or -1) and the sender's address and port.
long ReceiveFrom(const Socket& socket, std::span<std::uint8_t> buffer, Ipv4& sender);
long ReceiveFrom(const Socket& socket, std::span<std::uint8_t> buffer, Ipv4& sender,
                 std::uint16_t& senderPort);

// The local port the socket is bound to (0 when it is not bound).
std::uint16_t LocalPort(const Socket& socket);

// Sets the outgoing time-to-live; false when the system refuses it.
bool SetTtl(const Socket& socket, int ttl);

}  // namespace vtx
