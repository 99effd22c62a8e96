#include "common/socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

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

// Without the right the open gives a typed error whose text says how to grant it. As root the
// right is dropped in a child that becomes an ordinary user.
TEST(Socket, MissingRawRightIsATypedErrorWithAHint) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) ::_exit(10);
        auto raw = OpenRawIcmp(30);
        if (raw) ::_exit(11);
        if (raw.error().kind != SocketErrorKind::PermissionDenied) ::_exit(12);
        const std::string text = DescribeSocketError(raw.error());
        ::_exit(text.find("setcap cap_net_raw+ep") != std::string::npos ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
