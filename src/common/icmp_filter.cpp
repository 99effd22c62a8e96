#include "common/icmp_filter.h"

#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

#include "common/icmp_view.h"

namespace vtx {

namespace {

constexpr std::uint32_t kWholeDatagram = 0xFFFF;
constexpr std::uint8_t kProtocolIcmp = 1;
constexpr std::uint8_t kProtocolUdp = 17;
constexpr std::uint8_t kPortUnreachable = 3;
// Offsets from the start of the ICMP message (X holds the IP header's length).
constexpr std::uint32_t kIdentifierOffset = 4;
constexpr std::uint32_t kQuotedHeaderOffset = 8;
constexpr std::uint32_t kQuotedProtocolOffset = kQuotedHeaderOffset + 9;

// Our requests carry the identifier low byte first; the filter reads the two bytes as a
// network-order half-word.
std::uint32_t AsFilterReadsIt(std::uint16_t identifier) {
    return static_cast<std::uint32_t>(((identifier & 0xFFu) << 8) | (identifier >> 8));
}

// One alternative of the filter: a run of tests, each of which leaves the alternative when it
// fails, and an accept at its end. Failure jumps are resolved once the run's length is known.
class Alternative {
public:
    Alternative() { Add(BPF_LDX | BPF_B | BPF_MSH, 0); }  // X = length of the IP header

    void LoadByte(std::uint32_t offset) { Add(BPF_LD | BPF_B | BPF_IND, offset); }
    void LoadHalf(std::uint32_t offset) { Add(BPF_LD | BPF_H | BPF_IND, offset); }
    void Require(std::uint32_t value) {
        failures_.push_back(code_.size());
        code_.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 0));
    }
    // X moves past the quoted IP header, to the quoted message's own header.
    void EnterQuotedMessage() {
        LoadByte(kQuotedHeaderOffset);
        Add(BPF_ALU | BPF_AND | BPF_K, 0x0F);
        Add(BPF_ALU | BPF_LSH | BPF_K, 2);
        Add(BPF_ALU | BPF_ADD | BPF_X, 0);
        Add(BPF_ALU | BPF_ADD | BPF_K, kQuotedHeaderOffset);
        Add(BPF_MISC | BPF_TAX, 0);
    }

    void AppendTo(std::vector<sock_filter>& program) {
        Add(BPF_RET | BPF_K, kWholeDatagram);
        for (const std::size_t at : failures_) {
            code_[at].jf = static_cast<std::uint8_t>(code_.size() - at - 1);  // past the accept
        }
        program.insert(program.end(), code_.begin(), code_.end());
    }

private:
    void Add(std::uint16_t code, std::uint32_t k) { code_.push_back(BPF_STMT(code, k)); }

    std::vector<sock_filter> code_;
    std::vector<std::size_t> failures_;
};

void QuotingOurRequest(std::vector<sock_filter>& program, std::uint8_t type,
                       std::uint16_t identifier) {
    Alternative a;
    a.LoadByte(0);
    a.Require(type);
    a.LoadByte(kQuotedProtocolOffset);
    a.Require(kProtocolIcmp);
    a.EnterQuotedMessage();
    a.LoadByte(0);
    a.Require(kIcmpEchoRequest);
    a.LoadHalf(kIdentifierOffset);
    a.Require(AsFilterReadsIt(identifier));
    a.AppendTo(program);
}

std::uint32_t TypesOf(const IcmpInterest& interest) {
    std::uint32_t types = 0;
    if (interest.echoReplies) types |= 1u << kIcmpEchoReply;
    if (interest.expired) types |= 1u << kIcmpTimeExceeded;
    if (interest.unreachable || interest.closedPortsOf != 0) types |= 1u << kIcmpUnreachable;
    return types;
}

bool SetTypeFilter(const Socket& socket, std::uint32_t types) {
    icmp_filter filter{};
    filter.data = ~types;  // a set bit drops its type
    return ::setsockopt(socket.fd(), SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
}

bool SetProgram(const Socket& socket, std::vector<sock_filter>& program) {
    sock_fprog attached{static_cast<unsigned short>(program.size()), program.data()};
    return ::setsockopt(socket.fd(), SOL_SOCKET, SO_ATTACH_FILTER, &attached, sizeof attached) == 0;
}

}  // namespace

std::vector<sock_filter> IcmpFilterProgram(const IcmpInterest& interest) {
    std::vector<sock_filter> program;
    if (interest.echoReplies) {
        Alternative a;
        a.LoadByte(0);
        a.Require(kIcmpEchoReply);
        a.LoadHalf(kIdentifierOffset);
        a.Require(AsFilterReadsIt(interest.identifier));
        a.AppendTo(program);
    }
    if (interest.expired) QuotingOurRequest(program, kIcmpTimeExceeded, interest.identifier);
    if (interest.unreachable) QuotingOurRequest(program, kIcmpUnreachable, interest.identifier);
    if (interest.closedPortsOf != 0) {
        Alternative a;
        a.LoadByte(0);
        a.Require(kIcmpUnreachable);
        a.LoadByte(1);
        a.Require(kPortUnreachable);
        a.LoadByte(kQuotedProtocolOffset);
        a.Require(kProtocolUdp);
        a.EnterQuotedMessage();
        a.LoadHalf(0);  // the quoted datagram's source port
        a.Require(interest.closedPortsOf);
        a.AppendTo(program);
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, 0));
    return program;
}

bool ReceiveOnly(const Socket& socket, const IcmpInterest& interest) {
    std::vector<sock_filter> program = IcmpFilterProgram(interest);
    const bool typed = SetTypeFilter(socket, TypesOf(interest));
    return SetProgram(socket, program) && typed;
}

bool ReceiveNothing(const Socket& socket) {
    IcmpInterest nothing;
    nothing.echoReplies = false;
    return ReceiveOnly(socket, nothing);
}

Result<Socket, SocketError> OpenIcmpReader(int ttl, const IcmpInterest& interest) {
    auto opened = OpenRawIcmp(ttl);
    if (opened) ReceiveOnly(opened.value(), interest);
    return opened;
}

Result<Socket, SocketError> OpenIcmpSender(int ttl) {
    auto opened = OpenRawIcmp(ttl);
    if (opened) ReceiveNothing(opened.value());
    return opened;
}

}  // namespace vtx
