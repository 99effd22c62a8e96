#include "engine/echo_reply.h"

#include <gtest/gtest.h>

#include "engine/echo_prober.h"
#include "engine/receivers.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

using test::Ip;

struct EchoReplyTest : ::testing::Test {
    test::RecordingView view;
    ScanEngine engine{view, 0x1234};
    test::RecordingStarter checks;

    void SetUp() override {
        test::AddRange(engine, "192.168.1.0", 256);
        test::AddRange(engine, "10.0.0.0", 256);
        engine.acceptReplies = true;
    }
    const NodeRow& Row(const char* dotted) {
        return engine.nodes.row(static_cast<std::size_t>(engine.FindNode(Ip(dotted))));
    }
};

TEST_F(EchoReplyTest, NewNodeIsCountedOnceAndGetsItsFirstFacts) {
    HandleEchoReply(engine, checks, Ip("10.0.0.7"), 60, 30);
    ASSERT_EQ(engine.nodes.size(), 1u);
    const NodeRow& row = Row("10.0.0.7");
    EXPECT_EQ(row.caption, "10.0.0.7");
    EXPECT_EQ(row.texts[kColStato], "ONLINE");
    EXPECT_EQ(row.icons[kColStato], icon::kOnlineAgain) << "new counts as coming online";
    EXPECT_EQ(row.texts[kColDistanza], "04 Hop");
    EXPECT_EQ(row.texts[kColSistOp], "NON WIN");
    EXPECT_EQ(row.texts[kColHostName], "?");
    EXPECT_EQ(row.texts[kColNbtUser], "?");
    EXPECT_EQ(row.texts[kColTrap], "-");
    EXPECT_EQ(row.itemIcon, icon::kNodeChecking);
    EXPECT_EQ(row.record.prevState, NodeState::New);
    EXPECT_EQ(row.record.curState, NodeState::Online);
    EXPECT_EQ(engine.totals, (Counters{1, 1, 0}));
    EXPECT_EQ(engine.ranges[1].counters, (Counters{1, 1, 0}));
    EXPECT_EQ(engine.ranges[0].counters, (Counters{}));
    EXPECT_EQ(checks.started.size(), 1u);
    EXPECT_TRUE(engine.repaintRequest);

    // A second reply in the same refresh changes nothing and starts no second check.
    const int updates = view.counterUpdates;
    HandleEchoReply(engine, checks, Ip("10.0.0.7"), 64, 0);
    EXPECT_EQ(Row("10.0.0.7").texts[kColDistanza], "04 Hop");
    EXPECT_EQ(engine.totals, (Counters{1, 1, 0}));
    EXPECT_EQ(checks.started.size(), 1u);
    EXPECT_EQ(view.counterUpdates, updates);
}

TEST_F(EchoReplyTest, OfflineNodeComesBackOnline) {
    engine.nodes.Insert(test::LoadedRow("192.168.1.5"), kSortByAddress);
    engine.totals = {1, 0, 1};
    engine.ranges[0].counters = {1, 0, 1};
    HandleEchoReply(engine, checks, Ip("192.168.1.5"), 128, 0);
    const NodeRow& row = Row("192.168.1.5");
    EXPECT_EQ(row.texts[kColStato], "ONLINE");
    EXPECT_EQ(row.icons[kColStato], icon::kOnlineStill) << "unknown before";
    EXPECT_EQ(row.texts[kColSistOp], "WINDOWS");
    EXPECT_EQ(row.record.curState, NodeState::Online);
    EXPECT_EQ(engine.totals, (Counters{1, 1, 0}));
    EXPECT_EQ(engine.ranges[0].counters, (Counters{1, 1, 0}));
    EXPECT_EQ(checks.started.size(), 1u);
}

TEST_F(EchoReplyTest, NodeOutsideEveryRangeCountsForRangeZeroAndTrapSettingApplies) {
    engine.trap.trapNewNode = true;
    HandleEchoReply(engine, checks, Ip("172.16.0.1"), 64, 0);
    EXPECT_EQ(engine.ranges[0].counters, (Counters{1, 1, 0}));
    EXPECT_EQ(Row("172.16.0.1").texts[kColTrap], "ON");
    EXPECT_EQ(Row("172.16.0.1").icons[kColTrap], icon::kValuePresent);
}

// The round-trip time runs from the send the reply answers: a reply that echoes code 30
// answers the first pass, one with code 0 the latest send; a reply to nothing this cycle sent
// has none, and leaves no earlier cycle's behind.
TEST_F(EchoReplyTest, RoundTripRunsFromTheSendTheReplyAnswers) {
    using namespace std::chrono_literals;
    const auto t0 = std::chrono::steady_clock::now();
    engine.echoSends.Reset(engine.ranges);
    engine.echoSends.NoteInRange(1, 7, t0);          // 10.0.0.7, first pass
    engine.echoSends.NoteInRange(1, 7, t0 + 900ms);  // 10.0.0.7, second pass
    engine.echoSends.NoteInRange(1, 8, t0);          // 10.0.0.8
    engine.echoSends.NoteInRange(1, 8, t0 + 900ms);
    engine.echoSends.NoteListed(Ip("192.168.1.5"), t0 + 100ms);
    engine.nodes.Insert(test::LoadedRow("192.168.1.5"), kSortByAddress);
    engine.totals = {1, 0, 1};
    engine.ranges[0].counters = {1, 0, 1};
    engine.lastRoundTrip[Ip("10.0.0.20")] = 0.5;  // an earlier cycle's

    HandleEchoReply(engine, checks, Ip("10.0.0.7"), 64, 30, t0 + 950ms);   // echoed code 30
    HandleEchoReply(engine, checks, Ip("10.0.0.8"), 64, 0, t0 + 904ms);    // code 0
    HandleEchoReply(engine, checks, Ip("192.168.1.5"), 128, 0, t0 + 103ms);
    HandleEchoReply(engine, checks, Ip("10.0.0.20"), 64, 30, t0 + 1s);     // nothing sent
    EXPECT_DOUBLE_EQ(engine.lastRoundTrip.at(Ip("10.0.0.7")), 0.95);
    EXPECT_DOUBLE_EQ(engine.lastRoundTrip.at(Ip("10.0.0.8")), 0.004);
    EXPECT_DOUBLE_EQ(engine.lastRoundTrip.at(Ip("192.168.1.5")), 0.003);
    EXPECT_FALSE(engine.lastRoundTrip.contains(Ip("10.0.0.20")));

    // A send noted after the reply came off the socket is not the one it answers.
    engine.echoSends.NoteInRange(1, 9, t0);
    engine.echoSends.NoteInRange(1, 9, t0 + 900ms);
    HandleEchoReply(engine, checks, Ip("10.0.0.9"), 64, 0, t0 + 600ms);
    EXPECT_DOUBLE_EQ(engine.lastRoundTrip.at(Ip("10.0.0.9")), 0.6);

    // Overlapping ranges: the nearest send before the reply, whichever range noted it.
    EchoSendTimes sends;
    sends.Reset({{Ip("10.1.0.0"), 256, {}}, {Ip("10.1.0.128"), 256, {}}});
    sends.NoteInRange(0, 200, t0);
    sends.NoteInRange(1, 72, t0 + 2s);
    EXPECT_EQ(sends.RoundTrip(Ip("10.1.0.200"), false, t0 + 2s + 5ms), 5ms);
    EXPECT_EQ(sends.RoundTrip(Ip("10.1.0.200"), false, t0 + 1s), 1s);
    EXPECT_EQ(sends.RoundTrip(Ip("10.1.0.199"), false, t0 + 1s), std::nullopt);
    sends.NoteInRange(2, 0, t0);    // no such range: ignored
    sends.NoteInRange(1, 256, t0);  // past the range's end: ignored
    EXPECT_EQ(sends.RoundTrip(Ip("10.1.1.128"), false, t0 + 1s), std::nullopt);

    // A range too large to keep its sends (a /8) gives its new nodes no time; listed ones have.
    sends.Reset({{Ip("10.0.0.0"), 1u << 24, {}}});
    sends.NoteInRange(0, 5, t0);
    sends.NoteListed(Ip("10.0.0.9"), t0);
    EXPECT_EQ(sends.RoundTrip(Ip("10.0.0.5"), false, t0 + 1ms), std::nullopt);
    EXPECT_EQ(sends.RoundTrip(Ip("10.0.0.9"), false, t0 + 1ms), 1ms);

    // Closing the profile forgets what was seen of its nodes: the next profile starts bare.
    engine.ClearTables();
    EXPECT_TRUE(engine.lastSeen.empty());
    EXPECT_TRUE(engine.lastRoundTrip.empty());
}

// Datagrams as the echo receiver's raw socket sees them.
std::vector<std::uint8_t> Datagram(const char* source, std::uint8_t type, std::uint16_t id,
                                   std::uint8_t ttl = 64, std::uint8_t code = 0) {
    std::vector<std::uint8_t> d(28, 0);
    d[0] = 0x45;
    d[8] = ttl;
    const Ipv4 s = Ip(source);
    for (int i = 0; i < 4; ++i) d[12 + i] = static_cast<std::uint8_t>(s >> (24 - 8 * i));
    d[20] = type;
    d[21] = code;
    d[24] = static_cast<std::uint8_t>(id);
    d[25] = static_cast<std::uint8_t>(id >> 8);
    return d;
}

TEST_F(EchoReplyTest, ReceiverHandsOnlyEchoRepliesWithTheEngineIdentifier) {
    HandleIcmpDatagram(engine, checks, Datagram("10.0.0.9", 0, 0x9999));
    EXPECT_TRUE(engine.nodes.empty()) << "another program's identifier";
    HandleIcmpDatagram(engine, checks, Datagram("10.0.0.9", 8, 0x1234, 30, 30));
    EXPECT_TRUE(engine.nodes.empty()) << "our own request to a local address is no reply";
    HandleIcmpDatagram(engine, checks, Datagram("127.0.0.1", 0, 0x1234));
    EXPECT_TRUE(engine.nodes.empty()) << "127.0.0.1 is never a node";
    HandleIcmpDatagram(engine, checks, Datagram("10.0.0.9", 0, 0x1234, 64, 30));
    ASSERT_EQ(engine.nodes.size(), 1u);
    EXPECT_EQ(Row("10.0.0.9").texts[kColDistanza], "Stessa LAN");
    EXPECT_TRUE(view.Logged("<- Ping Response from 10.0.0.9"));

    engine.acceptReplies = false;
    HandleIcmpDatagram(engine, checks, Datagram("10.0.0.10", 0, 0x1234));
    EXPECT_EQ(engine.nodes.size(), 1u) << "no refresh running";
    EXPECT_TRUE(view.Logged("<- Ping Response from 10.0.0.10 (ignored)"));
    HandleIcmpDatagram(engine, checks, {Datagram("10.0.0.11", 0, 0x1234).data(), 25});
    EXPECT_EQ(engine.nodes.size(), 1u) << "cut datagram";
}

}  // namespace
}  // namespace vtx

namespace vtx {
namespace {

TEST(SendEchoWithRetry, FiftyRetriesThenGivesUp) {
    test::RecordingView view;
    // A UDP socket refuses every send to port 0: a send that always fails.
    auto failing = OpenUdpBound(0, true);
    ASSERT_TRUE(failing);
    const std::uint8_t request[8] = {8, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(SendEchoWithRetry(failing.value(), request, test::Ip("10.0.0.9"), 0, view));
    ASSERT_EQ(view.lines.size(), 51u);
    EXPECT_EQ(view.lines.front(), " ! Error Pinging 10.0.0.9, retry");
    EXPECT_EQ(view.lines[49], " ! Error Pinging 10.0.0.9, retry");
    EXPECT_EQ(view.lines.back(), " ! Error Pinging 10.0.0.9");
}

}  // namespace
}  // namespace vtx
