#include "engine/engine_runtime.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/echo_request.h"
#include "common/ticks.h"
#include "engine/netbios.h"
#include "engine_fixtures.h"
#include "raw_right.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;
using test::Ip;

// A UDP socket bound to the address on a free port.
Socket BoundTo(Ipv4 address) {
    Socket socket(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    EXPECT_EQ(::bind(socket.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    return socket;
}

// A UDP peer on a loopback address that answers every datagram with a fixed reply.
class LoopbackPeer {
public:
    LoopbackPeer(Ipv4 address, std::vector<std::uint8_t> reply)
        : socket_(BoundTo(address)), reply_(std::move(reply)) {
        timeval slice{0, 100000};
        ::setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
        thread_ = std::jthread([this](std::stop_token stop) {
            std::uint8_t buffer[512];
            while (!stop.stop_requested()) {
                Ipv4 from = 0;
                std::uint16_t port = 0;
                const long n = ReceiveFrom(socket_, buffer, from, port);
                if (n <= 0) continue;
                received = static_cast<int>(n);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(from);
                ::sendto(socket_.fd(), reply_.data(), reply_.size(), 0,
                         reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
        });
    }
    std::uint16_t port() const { return LocalPort(socket_); }
    std::atomic<int> received{0};

private:
    Socket socket_;
    std::vector<std::uint8_t> reply_;
    std::jthread thread_;
};

std::vector<std::uint8_t> NbstatAnswer() {
    std::vector<std::uint8_t> d(57, 0);
    d[0] = 0x04;
    d[2] = 0x84;
    d[56] = 1;
    const std::string name = "LOOPBOX        ";
    d.insert(d.end(), name.begin(), name.end());
    d.insert(d.end(), {0x00, 0x04, 0x00});
    d.insert(d.end(), 46, 0);
    return d;
}

const std::vector<std::uint8_t> kSnmpAnswer = {
    0x30, 0x1B, 0x02, 0x01, 0x00, 0x04, 0x02, 'c', '1', 0xA2, 0x12, 0x02, 0x01, 0x01, 0x02,
    0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x07, 0x30, 0x05, 0x06, 0x01, 0x2B, 0x05, 0x00};

// Names for the test's loopback hosts, so that no lookup leaves the machine.
std::optional<std::string> LoopbackNames(Ipv4 address) {
    if (address == Ip("127.0.0.2")) return "loopbox.test";
    return std::nullopt;
}

// The whole engine on loopback: a real echo reply from the kernel for 127.0.0.2, then the IP
// check's NetBIOS and SNMP queries answered by peers on loopback ports.
TEST(EngineRuntime, LoopbackHostIsFoundAndChecked) {
    if (!OpenRawIcmp(30)) GTEST_SKIP() << "no CAP_NET_RAW here";
    LoopbackPeer nbt(Ip("127.0.0.2"), NbstatAnswer());
    LoopbackPeer snmp(Ip("127.0.0.2"), kSnmpAnswer);
    test::RecordingView view;
    ScanEngine engine(view, static_cast<std::uint16_t>(CurrentThreadId()));
    engine.network.pingPauseMs = 1;
    test::AddRange(engine, "127.0.0.0", 256);
    auto runtime = EngineRuntime::Start(engine, {0, 0, nbt.port(), snmp.port()}, LoopbackNames);
    ASSERT_TRUE(runtime);
    EXPECT_TRUE(runtime.value()->rawSocketsAvailable());

    engine.acceptReplies = true;
    auto sender = OpenRawIcmp(30);
    ASSERT_TRUE(sender);
    std::array<std::uint8_t, kEngineEchoLength> request{};
    BuildEchoRequest(request, 0, engine.engineIcmpId, 30);
    ASSERT_EQ(SendTo(sender.value(), Ip("127.0.0.2"), 0, request), 40);

    auto listed = [&] {
        std::lock_guard lock(engine.vtxData);  // the receiver inserts meanwhile
        return !engine.nodes.empty();
    };
    for (int i = 0; i < 200 && (!listed() || engine.ActiveChecks() > 0); ++i) {
        std::this_thread::sleep_for(25ms);
    }
    ASSERT_EQ(engine.ActiveChecks(), 0u);
    // The check may finish before the receivers' first read (they start with a 500 ms idle
    // wait); their later answers still win.
    auto answered = [&] {
        std::lock_guard lock(engine.vtxData);
        const NodeRow& row = engine.nodes.row(0);
        return row.texts[kColSnmp] == "ON" && row.texts[kColNbtName] != "-";
    };
    for (int i = 0; i < 100 && !answered(); ++i) std::this_thread::sleep_for(25ms);
    std::lock_guard lock(engine.vtxData);
    ASSERT_EQ(engine.nodes.size(), 1u);
    const NodeRow& row = engine.nodes.row(0);
    EXPECT_EQ(row.caption, "127.0.0.2");
    EXPECT_EQ(row.texts[kColStato], "ONLINE");
    EXPECT_EQ(row.texts[kColDistanza], "Stessa LAN") << "TTL of the reply, not of our request";
    EXPECT_EQ(row.texts[kColSistOp], "NON WIN") << "the kernel echoes the request's code";
    EXPECT_EQ(row.texts[kColNbtName], "LOOPBOX");
    EXPECT_EQ(row.texts[kColNbtUser], "(n/a)");
    EXPECT_EQ(row.texts[kColSnmp], "ON");
    EXPECT_EQ(row.texts[kColHostName], "loopbox.test");
    EXPECT_EQ(nbt.received.load(), 50);
    EXPECT_EQ(snmp.received.load(), static_cast<int>(DefaultCommunity().size() + 34));
    EXPECT_EQ(engine.totals, (Counters{1, 1, 0}));
}

// A second monitor on the same machine finds the fixed ports taken: it takes ports the system
// picks and says so, and stopping the first one frees its ports at once.
TEST(EngineRuntime, TakenPortsFallBackAndAreFreedPromptly) {
    test::RecordingView view;
    ScanEngine engine(view, 1);
    auto first = EngineRuntime::Start(engine, {0, 0, 137, 161});
    ASSERT_TRUE(first);
    const std::uint16_t nbtPort = LocalPort(first.value()->nbtSocket());
    const std::uint16_t snmpPort = LocalPort(first.value()->snmpSocket());
    {
        test::RecordingView secondView;
        ScanEngine secondEngine(secondView, 2);
        auto second = EngineRuntime::Start(secondEngine, {nbtPort, snmpPort, 137, 161});
        ASSERT_TRUE(second) << "a taken port is no reason to give up";
        EXPECT_NE(LocalPort(second.value()->nbtSocket()), nbtPort);
        EXPECT_NE(LocalPort(second.value()->snmpSocket()), snmpPort);
        const std::string said = " * NetBios port " + std::to_string(nbtPort) +
                                 " is in use by another program: using port " +
                                 std::to_string(LocalPort(second.value()->nbtSocket())) +
                                 " instead";
        EXPECT_TRUE(secondView.Logged(said)) << said;
    }
    const auto start = std::chrono::steady_clock::now();
    first.value().reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    auto again = EngineRuntime::Start(engine, {nbtPort, 0, 137, 161});
    ASSERT_TRUE(again);
    EXPECT_EQ(LocalPort(again.value()->nbtSocket()), nbtPort) << "port free again";
}

// Without the raw-socket right the engine says so once, clearly, and still runs.
TEST(EngineRuntime, MissingRawRightIsToldOnce) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!test::BecomeNobodyWithoutRawRight()) ::_exit(10);
        test::RecordingView view;
        ScanEngine engine(view, 1);
        auto runtime = EngineRuntime::Start(engine, {0, 0, 137, 161});
        if (!runtime) ::_exit(11);
        if (runtime.value()->rawSocketsAvailable()) ::_exit(12);
        if (view.rawSocketMessages.size() != 1) ::_exit(13);
        if (view.rawSocketMessages[0].find("setcap cap_net_raw+ep") == std::string::npos) {
            ::_exit(14);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace vtx
