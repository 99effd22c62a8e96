#include "hwaddr/neighbour_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtx {

namespace {

constexpr std::size_t kMessageHeader = 16;  // struct nlmsghdr
constexpr std::size_t kNeighbourHeader = 12;  // struct ndmsg
constexpr std::size_t kAttributeHeader = 4;   // struct rtattr
constexpr std::uint16_t kUsableStates = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

template <class T>
T Load(std::span<const std::uint8_t> bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

constexpr std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// One RTM_NEWNEIGH message's body (after its header): the neighbour, when it is an IPv4 one
// with a hardware address in a usable state.
std::optional<Neighbour> NeighbourOf(std::span<const std::uint8_t> body) {
    if (body.size() < kNeighbourHeader) return std::nullopt;
    if (body[0] != AF_INET) return std::nullopt;
    const auto state = Load<std::uint16_t>(body, 8);
    if ((state & kUsableStates) == 0) return std::nullopt;
    std::optional<Ipv4> address;
    std::optional<HardwareAddress> hardware;
    std::size_t at = kNeighbourHeader;
    while (at + kAttributeHeader <= body.size()) {
        const auto length = Load<std::uint16_t>(body, at);
        const auto type = Load<std::uint16_t>(body, at + 2);
        if (length < kAttributeHeader || at + length > body.size()) break;
        const auto payload = body.subspan(at + kAttributeHeader, length - kAttributeHeader);
        if (type == NDA_DST && payload.size() == 4) {
            address = FromNetworkOrder(Load<std::uint32_t>(payload, 0));
        } else if (type == NDA_LLADDR && payload.size() == 6) {
            HardwareAddress h;
            std::copy(payload.begin(), payload.end(), h.bytes.begin());
            hardware = h;
        }
        at += Align4(length);
    }
    if (!address || !hardware || *hardware == HardwareAddress{}) return std::nullopt;
    return Neighbour{*address, *hardware};
}

class NetlinkSocket {
public:
    NetlinkSocket() : fd_(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~NetlinkSocket() {
        if (fd_ >= 0) close(fd_);
    }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string Failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

NeighbourDumpPart ParseNeighbourMessages(std::span<const std::uint8_t> buffer) {
    NeighbourDumpPart part;
    std::size_t at = 0;
    while (at + kMessageHeader <= buffer.size()) {
        const auto length = Load<std::uint32_t>(buffer, at);
        const auto type = Load<std::uint16_t>(buffer, at + 4);
        if (length < kMessageHeader || length > buffer.size() - at) break;
        const auto body = buffer.subspan(at + kMessageHeader, length - kMessageHeader);
        if (type == NLMSG_DONE) {
            part.done = true;
            break;
        }
        if (type == NLMSG_ERROR) {
            // The kernel's code is a negative errno (0 acknowledges); anything else is garbage.
            const std::int32_t code = body.size() >= 4 ? Load<std::int32_t>(body, 0) : 1;
            part.error = code == 0 ? 0 : (code < 0 && code > -4096 ? -code : EPROTO);
            part.done = true;
            break;
        }
        if (type == RTM_NEWNEIGH) {
            if (auto neighbour = NeighbourOf(body)) part.neighbours.push_back(*neighbour);
        }
        at += Align4(length);
    }
    return part;
}

Result<std::vector<Neighbour>, std::string> ReadNeighbourTable() {
    NetlinkSocket socket;
    if (socket.fd() < 0) return Failure("rtnetlink socket");
    struct {
        nlmsghdr header;
        ndmsg neighbour;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.neighbour.ndm_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(socket.fd(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) < 0) {
        return Failure("neighbour table request");
    }
    std::vector<Neighbour> table;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = recv(socket.fd(), buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Failure("neighbour table");
        }
        if (got == 0) break;
        NeighbourDumpPart part = ParseNeighbourMessages(
            std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
        table.insert(table.end(), part.neighbours.begin(), part.neighbours.end());
        if (part.error != 0) {
            errno = part.error;
            return Failure("neighbour table");
        }
        if (part.done) break;
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const Neighbour& a, const Neighbour& b) { return a.address < b.address; });
    table.erase(std::unique(table.begin(), table.end(),
                            [](const Neighbour& a, const Neighbour& b) { return a.address == b.address; }),
                table.end());
    return table;
}

std::optional<HardwareAddress> NeighbourHardware(Ipv4 address) {
    const auto table = ReadNeighbourTable();
    if (!table) return std::nullopt;
    return FindNeighbour(table.value(), address);
}

std::optional<HardwareAddress> FindNeighbour(const std::vector<Neighbour>& table, Ipv4 address) {
    const auto found = std::lower_bound(
        table.begin(), table.end(), address,
        [](const Neighbour& n, Ipv4 wanted) { return n.address < wanted; });
    if (found == table.end() || found->address != address) return std::nullopt;
    return found->hardware;
}

}  // namespace vtx
