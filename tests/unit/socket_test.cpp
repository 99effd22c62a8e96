#include "common/socket.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>

#include "common/raw_icmp_helper.h"
#include "raw_right.h"

namespace vtx {
namespace {

bool RunningWithRawRight() { return OpenRawIcmp(30).ok(); }

TEST(Socket, RawIcmpOpensWithItsTtlWhenTheRightIsThere) {
    if (!RunningWithRawRight()) GTEST_SKIP() << "no CAP_NET_RAW here";
    auto raw = OpenRawIcmp(30);
    ASSERT_TRUE(raw);
    int ttl = 0;
    socklen_t length = sizeof ttl;
    ASSERT_EQ(::getsockopt(raw.value().fd(), IPPROTO_IP, IP_TTL, &ttl, &length), 0);
    EXPECT_EQ(ttl, 30);
}

// Runs the check in a forked child and expects it to exit 0.
void InChild(const std::function<int()>& check) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(check());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

bool IsRawIcmp(const Socket& socket) {
    int type = 0, protocol = 0;
    socklen_t size = sizeof type;
    ::getsockopt(socket.fd(), SOL_SOCKET, SO_TYPE, &type, &size);
    size = sizeof protocol;
    ::getsockopt(socket.fd(), SOL_SOCKET, SO_PROTOCOL, &protocol, &size);
    return type == SOCK_RAW && protocol == IPPROTO_ICMP;
}

// Ends this process's children and reaps them; false when it had none.
bool KillOwnChildren() {
    const std::string self = std::to_string(::getpid());
    std::ifstream children("/proc/" + self + "/task/" + self + "/children");
    bool any = false;
    for (pid_t child; children >> child; any = true) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return any;
}

// Without the right, and with a helper that cannot have it either, the open gives a typed error
// whose text names the helper and the command that grants it the right.
TEST(Socket, MissingRawRightIsATypedErrorNamingTheHelper) {
    InChild([] {
        if (!test::BecomeNobodyWithoutRawRight()) return 10;
        auto raw = OpenRawIcmp(30);
        if (raw) return 11;
        if (raw.error().kind != SocketErrorKind::PermissionDenied) return 12;
        const std::string text = DescribeSocketError(raw.error());
        const std::string helper = RawIcmpHelperPath();
        if (helper.find("vantorix-icmp-helper") == std::string::npos) return 13;
        return text.find("setcap cap_net_raw+ep " + helper) != std::string::npos ? 0 : 14;
    });
}

// A process without the right gets its sockets from the helper beside it, with the time-to-live
// it asked for; a helper that has gone is started again on the next request. As root, the child
// lets the right go from its own sets only: the helper it starts still gets it.
TEST(Socket, RawIcmpComesFromTheHelperWhenTheProcessLacksTheRight) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a helper the right";
    InChild([] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        ::syscall(SYS_capget, &header, data);
        data[0].effective &= ~(1u << CAP_NET_RAW);
        data[0].permitted &= ~(1u << CAP_NET_RAW);
        if (::syscall(SYS_capset, &header, data) != 0) return 10;
        if (::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP) >= 0) return 11;  // the right is gone
        auto first = OpenRawIcmp(17);
        if (!first || !IsRawIcmp(first.value())) return 12;
        int ttl = 0;
        socklen_t length = sizeof ttl;
        ::getsockopt(first.value().fd(), IPPROTO_IP, IP_TTL, &ttl, &length);
        if (ttl != 17) return 13;
        if (!KillOwnChildren()) return 14;  // the helper
        auto second = OpenRawIcmp(30);
        return second && IsRawIcmp(second.value()) ? 0 : 15;
    });
}

TEST(Socket, UdpPortTakenTwiceIsAddressInUse) {
    auto first = OpenUdpBound(0, true);
    ASSERT_TRUE(first);
    const std::uint16_t port = LocalPort(first.value());
    ASSERT_NE(port, 0);
    auto second = OpenUdpBound(port, true);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, SocketErrorKind::AddressInUse);
}

TEST(Socket, MovedSocketKeepsOneOwner) {
    auto opened = OpenUdpBound(0, true);
    ASSERT_TRUE(opened);
    Socket a = std::move(opened.value());
    const int fd = a.fd();
    Socket b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.fd(), fd);
    b.close();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed once, by its last owner";
}

TEST(Socket, UdpDatagramRoundTripOnLoopback) {
    auto receiver = OpenUdpBound(0, false);
    auto sender = OpenUdpBound(0, true);
    ASSERT_TRUE(receiver && sender);
    const std::uint8_t payload[] = {1, 2, 3};
    const Ipv4 loopback = *ParseDotted("127.0.0.1");
    EXPECT_EQ(SendTo(sender.value(), loopback, LocalPort(receiver.value()), payload), 3);
    std::uint8_t buffer[16];
    Ipv4 from = 0;
    EXPECT_EQ(ReceiveFrom(receiver.value(), buffer, from), 3);
    EXPECT_EQ(from, loopback);
}

}  // namespace
}  // namespace vtx
