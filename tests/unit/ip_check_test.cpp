#include "engine/ip_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

#include "engine/echo_reply.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;
using test::Ip;

// Probes that record what the checks did, can hold hop probes and lookups until released, and
// measure how many ran at once.
class FakeProbes : public IpCheckProbes {
public:
    void SendNbtQuery(Ipv4 a) override { Record("nbt", a); }
    void SendSnmpQuery(Ipv4 a, const std::vector<std::string>& communities, SnmpVersion) override {
        Record("snmp", a);
        std::lock_guard lock(mutex_);
        lastCommunities = communities;
    }
    // When the queries were sent, in the order they were.
    struct Query {
        std::string kind;
        Ipv4 address;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Query> Queries() {
        std::lock_guard lock(mutex_);
        return queries_;
    }
    int PreciseHopCount(Ipv4 a, int estimate, std::stop_token) override {
        Record("hop", a);
        Hold(hopsNow_, peakHops, holdHops);
        return estimate > 1 ? estimate - 1 : estimate;
    }
    std::optional<std::uint8_t> FirstPassReplyCode(Ipv4 a, std::uint32_t,
                                                   std::stop_token) override {
        Record("os", a);
        return 30;  // a system that echoes the code
    }
    ReverseName ReverseLookup(Ipv4 a, std::stop_token) override {
        Record("dns", a);
        Hold(lookupsNow_, peakLookups, holdLookups);
        if (a == Ip("10.0.0.1")) return "alpha.lab";
        if (a == silentFor) return ReverseName::NoAnswer();
        return std::nullopt;
    }

    void Release() {
        {
            std::lock_guard lock(mutex_);
            holdHops = holdLookups = false;
        }
        released_.notify_all();
    }
    int Waiting() {
        std::lock_guard lock(mutex_);
        return hopsNow_ + lookupsNow_;
    }
    std::vector<std::string> StepsOf(Ipv4 a) {
        std::lock_guard lock(mutex_);
        return steps_[a];
    }

    Ipv4 silentFor = 0;  // its lookup gets no answer (a silent name server)
    bool holdHops = false;
    bool holdLookups = false;
    int peakHops = 0;
    int peakLookups = 0;
    std::vector<std::string> lastCommunities;

private:
    void Record(const char* step, Ipv4 a) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        steps_[a].push_back(step);
        if (step == std::string_view("nbt") || step == std::string_view("snmp")) {
            queries_.push_back({step, a, now});
        }
    }
    void Hold(int& now, int& peak, bool& hold) {
        std::unique_lock lock(mutex_);
        ++now;
        peak = std::max(peak, now);
        released_.wait(lock, [&] { return !hold; });
        --now;
    }

    std::mutex mutex_;
    std::condition_variable released_;
    int hopsNow_ = 0;
    int lookupsNow_ = 0;
    std::map<Ipv4, std::vector<std::string>> steps_;
    std::vector<Query> queries_;
};

struct IpCheckTest : ::testing::Test {
    test::RecordingView view;
    ScanEngine engine{view, 1};
    FakeProbes probes;

    void SetUp() override { engine.network.pingPauseMs = 1; }

    // New nodes 10.0.0.1 .. 10.0.0.n, as replies with TTL 61 (3 hops) would create them.
    void AddNewNodes(IpCheckStarter& checks, int n, std::uint8_t ttl = 61) {
        engine.acceptReplies = true;
        for (int i = 1; i <= n; ++i) {
            HandleEchoReply(engine, checks, Ip("10.0.0.0") + static_cast<Ipv4>(i), ttl, 30);
        }
    }
    const NodeRow& Row(const char* dotted) {
        return engine.nodes.row(static_cast<std::size_t>(engine.FindNode(Ip(dotted))));
    }
    void WaitForChecks() {
        for (int i = 0; i < 1000 && engine.ActiveChecks() > 0; ++i) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(engine.ActiveChecks(), 0u);
    }
};

TEST_F(IpCheckTest, StepsInOrderAndTheRowFinished) {
    engine.snmp.communities = {"public", "c2"};
    {
        IpCheckPool pool(engine, probes, 4);
        AddNewNodes(pool, 2);
        // A reply with code 0 from an address a later pass asked with code 0 tells no class.
        engine.codeZeroAsks.MarkListed(Ip("10.0.0.3"));
        HandleEchoReply(engine, pool, Ip("10.0.0.3"), 61, 0);
        WaitForChecks();
    }
    EXPECT_EQ(probes.StepsOf(Ip("10.0.0.1")),
              (std::vector<std::string>{"nbt", "snmp", "hop", "dns"}));
    EXPECT_EQ(probes.StepsOf(Ip("10.0.0.3")),
              (std::vector<std::string>{"os", "nbt", "snmp", "hop", "dns"}));
    EXPECT_EQ(Row("10.0.0.3").texts[kColSistOp], "NON WIN") << "decided by the check's echo";
    EXPECT_EQ(probes.lastCommunities, (std::vector<std::string>{"public", "c2"}));
    const NodeRow& named = Row("10.0.0.1");
    EXPECT_EQ(named.texts[kColHostName], "alpha.lab");
    EXPECT_EQ(named.icons[kColHostName], icon::kValuePresent);
    EXPECT_EQ(named.texts[kColDistanza], "02 Hop") << "measured, not estimated";
    EXPECT_EQ(named.texts[kColNbtName], "-");
    EXPECT_EQ(named.texts[kColNbtUser], "-");
    EXPECT_EQ(named.texts[kColSnmp], "-");
    EXPECT_EQ(named.icons[kColSnmp], icon::kValueNone);
    EXPECT_EQ(named.itemIcon, icon::kNodeNew);
    EXPECT_EQ(Row("10.0.0.2").texts[kColHostName], "-");
    EXPECT_TRUE(view.Logged("-> IP Check of 10.0.0.1"));
    EXPECT_TRUE(view.Logged("-> NetBIOS Query to 10.0.0.2"));
    EXPECT_TRUE(view.Logged("-> SNMP Query to 10.0.0.2"));
}

// A lookup no server answered leaves the name the row shows; one answered without a name clears it.
TEST_F(IpCheckTest, NoAnswerKeepsTheNameTheRowShows) {
    for (const auto& [silent, shown] : {std::pair{true, "old.lab"}, std::pair{false, "-"}}) {
        engine.nodes.Clear();
        engine.nodes.Insert(test::LoadedRow("10.0.0.4"), 0);
        NodeRow& row = engine.nodes.row(0);
        row.texts[kColHostName] = "old.lab";
        row.icons[kColHostName] = icon::kValuePresent;
        probes.silentFor = silent ? Ip("10.0.0.4") : 0;
        QueryLines lines(CheckLineMutexes(engine));
        IpCheck(engine, probes, lines, row, {});
        EXPECT_EQ(row.texts[kColHostName], shown);
        EXPECT_EQ(row.icons[kColHostName], silent ? icon::kValuePresent : icon::kValueNone);
    }
}

TEST_F(IpCheckTest, NoHopProbeWhenSwitchedOffOrOnTheSameLan) {
    engine.network.preciseHopCount = false;
    {
        IpCheckPool pool(engine, probes, 4);
        AddNewNodes(pool, 1);
        WaitForChecks();
    }
    EXPECT_EQ(Row("10.0.0.1").texts[kColDistanza], "03 Hop");
    EXPECT_EQ(probes.StepsOf(Ip("10.0.0.1")), (std::vector<std::string>{"nbt", "snmp", "dns"}));

    engine.network.preciseHopCount = true;
    engine.nodes.Clear();
    {
        IpCheckPool pool(engine, probes, 4);
        AddNewNodes(pool, 1, 64);
        WaitForChecks();
    }
    EXPECT_EQ(Row("10.0.0.1").texts[kColDistanza], "Stessa LAN");
}

TEST_F(IpCheckTest, AtMostTwentyHopProbesAndTheRestLookUpTheirNameFirst) {
    probes.holdHops = true;
    IpCheckPool pool(engine, probes);
    AddNewNodes(pool, 25);
    auto lookedUp = [&] {
        int n = 0;
        for (int i = 1; i <= 25; ++i) {
            const auto steps = probes.StepsOf(Ip("10.0.0.0") + static_cast<Ipv4>(i));
            if (std::find(steps.begin(), steps.end(), "dns") != steps.end()) ++n;
        }
        return n;
    };
    for (int i = 0; i < 400 && (probes.Waiting() < 20 || lookedUp() < 5); ++i) {
        std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(probes.Waiting(), 20) << "20 probes hold their slots";
    EXPECT_EQ(lookedUp(), 5) << "the 5 without a slot looked up their names meanwhile";
    probes.Release();
    WaitForChecks();
    EXPECT_EQ(probes.peakHops, 20);
    for (int i = 1; i <= 25; ++i) {
        EXPECT_EQ(probes.StepsOf(Ip("10.0.0.0") + static_cast<Ipv4>(i)).size(), 4u);
    }
}

TEST_F(IpCheckTest, AtMost192NameLookupsAtOnce) {
    engine.network.preciseHopCount = false;
    engine.network.pingPauseMs = 0;
    probes.holdLookups = true;
    IpCheckPool pool(engine, probes, 256);  // more threads than lookup slots
    AddNewNodes(pool, 200);
    for (int i = 0; i < 400 && probes.Waiting() < 192; ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(probes.Waiting(), 192);
    EXPECT_EQ(engine.ActiveChecks(), 200u);
    probes.Release();
    WaitForChecks();
    EXPECT_EQ(probes.peakLookups, 192);
}

TEST_F(IpCheckTest, DefaultPoolStaysWithinItsThreadsAndFinishesEveryCheck) {
    engine.network.preciseHopCount = false;
    engine.network.pingPauseMs = 0;
    probes.holdLookups = true;
    IpCheckPool pool(engine, probes);
    AddNewNodes(pool, 200);
    for (int i = 0; i < 400 && probes.Waiting() < 32; ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(probes.Waiting(), static_cast<int>(IpCheckPool::kDefaultMaxThreads));
    EXPECT_EQ(engine.ActiveChecks(), 200u) << "the rest wait in the queue, counted";
    probes.Release();
    WaitForChecks();
    EXPECT_EQ(pool.peakThreadCount(), IpCheckPool::kDefaultMaxThreads);
    for (int i = 1; i <= 200; ++i) {
        EXPECT_EQ(probes.StepsOf(Ip("10.0.0.0") + static_cast<Ipv4>(i)).size(), 3u) << i;
    }
}

// The queries of all checks: on each socket at least the pause apart, a check's SNMP query at
// least the pause after its NetBIOS one, each sent once.
TEST_F(IpCheckTest, QueriesOfAllChecksAreSpacedByThePausePerSocket) {
    engine.network.preciseHopCount = false;
    engine.network.pingPauseMs = 5;
    constexpr int kNodes = 12;
    {
        IpCheckPool pool(engine, probes, 6);
        AddNewNodes(pool, kNodes);
        WaitForChecks();
    }
    std::map<std::string, std::vector<FakeProbes::Query>> byKind;
    std::map<Ipv4, std::chrono::steady_clock::time_point> nbtAt;
    for (const auto& query : probes.Queries()) {
        byKind[query.kind].push_back(query);
        if (query.kind == "nbt") {
            EXPECT_TRUE(nbtAt.emplace(query.address, query.at).second) << "sent once";
        } else {
            ASSERT_TRUE(nbtAt.count(query.address)) << "NetBIOS first";
            EXPECT_GE(query.at - nbtAt[query.address], 5ms);
        }
    }
    for (const auto& [kind, queries] : byKind) {
        EXPECT_EQ(queries.size(), static_cast<std::size_t>(kNodes)) << kind;
        for (std::size_t i = 1; i < queries.size(); ++i) {
            EXPECT_GE(queries[i].at - queries[i - 1].at, 5ms) << kind << " " << i;
        }
    }
    EXPECT_EQ(byKind.size(), 2u);
}

// Checks that wait in the query lines behind the longest pause end at once when the pool goes.
TEST_F(IpCheckTest, DestroyingThePoolEndsChecksWaitingForTheirQueries) {
    engine.network.preciseHopCount = false;
    engine.network.pingPauseMs = 200;
    const auto start = std::chrono::steady_clock::now();
    {
        IpCheckPool pool(engine, probes, 8);
        AddNewNodes(pool, 8);
        for (int i = 0; i < 400 && probes.Queries().empty(); ++i) std::this_thread::sleep_for(1ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(engine.ActiveChecks(), 0u);
    EXPECT_LT(probes.Queries().size(), 4u);
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        EXPECT_NE(engine.nodes.row(i).texts[kColNbtName], "?") << i;
        EXPECT_NE(engine.nodes.row(i).texts[kColSnmp], "?") << i;
    }
}

TEST_F(IpCheckTest, StopFinishesQueuedChecksWithoutNetworkWork) {
    probes.holdLookups = true;
    engine.network.preciseHopCount = false;
    std::stop_source cycle;
    IpCheckPool pool(engine, probes, 2);
    pool.SetStopToken(cycle.get_token());
    AddNewNodes(pool, 6);
    for (int i = 0; i < 400 && probes.Waiting() < 2; ++i) std::this_thread::sleep_for(5ms);
    cycle.request_stop();
    probes.Release();
    WaitForChecks();
    EXPECT_LE(pool.peakThreadCount(), 2u);
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        EXPECT_NE(row.texts[kColHostName], "?");
        EXPECT_NE(row.texts[kColSnmp], "?");
        EXPECT_EQ(row.itemIcon, icon::kNodeNew);
    }
    EXPECT_EQ(probes.StepsOf(Ip("10.0.0.6")), std::vector<std::string>{}) << "never started";
}

}  // namespace
}  // namespace vtx
