#include "common/socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/raw_icmp_helper.h"

namespace vtx {

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int Socket::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void Socket::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void Socket::shutdownBoth() const {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

namespace {

SocketError ErrorFromErrno(const char* operation) {
    const int e = errno;
    SocketError error;
    error.errnum = e;
    error.operation = operation;
    if (e == EPERM || e == EACCES) {
        error.kind = SocketErrorKind::PermissionDenied;
    } else if (e == EADDRINUSE) {
        error.kind = SocketErrorKind::AddressInUse;
    }
    return error;
}

sockaddr_in MakeAddress(Ipv4 address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = ToNetworkOrder(address);
    return sa;
}

// The programs hold no right of their own: the helper does, and the sentence names it and the
// one command that grants it.
std::string DescribeMissingRight(const std::string& helper) {
    const std::string where = helper.empty() ? "vantorix-icmp-helper" : helper;
    const bool missing = ::access(where.c_str(), X_OK) != 0;
    return " Raw ICMP sockets need the CAP_NET_RAW right, which only the helper " + where +
           (missing ? " holds, and it is missing: install it there (it comes with the programs) "
                      "and grant it the right once"
                    : " holds (vantorix, hostorix and vantorix-cli ask it for their sockets). "
                      "Grant it once") +
           " with 'sudo setcap cap_net_raw+ep " + where + "', or run the program as root.";
}

}  // namespace

std::string DescribeSocketError(const SocketError& error) {
    std::string text = error.operation + " failed: " + std::strerror(error.errnum) + ".";
    switch (error.kind) {
        case SocketErrorKind::PermissionDenied:
            text += DescribeMissingRight(error.helper);
            break;
        case SocketErrorKind::AddressInUse:
            text += " The local port is taken, most likely by another running copy.";
            break;
        case SocketErrorKind::Other:
            break;
    }
    return text;
}

Result<Socket, SocketError> OpenRawIcmp(int ttl) {
    Socket s(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!s.valid()) {
        if (errno != EPERM && errno != EACCES) return ErrorFromErrno("socket(raw ICMP)");
        auto given = RawIcmpFromHelper();
        if (!given) return given.error();
        s = std::move(given.value());
    }
    if (!SetTtl(s, ttl)) return ErrorFromErrno("setsockopt(IP_TTL)");
    return s;
}

Result<Socket, SocketError> OpenUdpBound(std::uint16_t localPort, bool nonBlocking) {
    const int flags = SOCK_DGRAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
    Socket s(::socket(AF_INET, flags, IPPROTO_UDP));
    if (!s.valid()) return ErrorFromErrno("socket(UDP)");
    const sockaddr_in local = MakeAddress(0, localPort);
    if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return ErrorFromErrno("bind(UDP)");
    }
    return s;
}

Result<Socket, SocketError> OpenTcp() {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!s.valid()) return ErrorFromErrno("socket(TCP)");
    return s;
}

long SendTo(const Socket& socket, Ipv4 address, std::uint16_t port,
            std::span<const std::uint8_t> bytes) {
    const sockaddr_in to = MakeAddress(address, port);
    return ::sendto(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

long ReceiveFrom(const Socket& socket, std::span<std::uint8_t> buffer, Ipv4& sender,
                 std::uint16_t& senderPort) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const long n = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), 0,
                              reinterpret_cast<sockaddr*>(&from), &length);
    sender = n >= 0 ? FromNetworkOrder(from.sin_addr.s_addr) : 0;
    senderPort = n >= 0 ? ntohs(from.sin_port) : 0;
    return n;
}

long ReceiveFrom(const Socket& socket, std::span<std::uint8_t> buffer, Ipv4& sender) {
    std::uint16_t port = 0;
    return ReceiveFrom(socket, buffer, sender, port);
}

std::uint16_t LocalPort(const Socket& socket) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
    return ntohs(bound.sin_port);
}

bool SetTtl(const Socket& socket, int ttl) {
    return ::setsockopt(socket.fd(), IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) == 0;
}

}  // namespace vtx
