#include "engine/cycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <optional>
#include <semaphore>
#include <set>
#include <thread>

#include "engine/estimate.h"
#include "engine_fixtures.h"

namespace vtx {
namespace {

using namespace std::chrono_literals;
using test::Ip;

TEST(Estimate, DefaultSettingsExample) {
    const NetworkSettings defaults;  // P 2, TO 1000, PP 10, BS 32, pauses 80
    EXPECT_EQ(DiscoveryPaceMs(defaults), 2u);
    EXPECT_EQ(EstimateStepMs(defaults), 5u);
    const std::uint32_t ms = FirstEstimateMs(defaults, 10, 1, 254);
    EXPECT_EQ(ms, 6296u);
    EXPECT_EQ(EstimateText(ms), "00:06");
    EXPECT_EQ(EstimateColourOf(ms), EstimateColour::Green);
    EXPECT_EQ(EstimateColourOf(10001), EstimateColour::Navy);
    EXPECT_EQ(EstimateColourOf(20001), EstimateColour::Maroon);
    EXPECT_EQ(EstimateText(125000), "02:05");
    NetworkSettings tiny = defaults;
    tiny.pingTimeoutMs = 1;
    // 80 (refresh/scan pause) + trunc(0.5 x 80 x 2) + a timeout of 2 or less counted as 2.
    EXPECT_EQ(FirstEstimateMs(tiny, 0, 0, 0), 162u);
}

TEST(Estimate, PercentRoundsHalfUp) {
    EXPECT_EQ(PercentRounded(1, 3), 33);
    EXPECT_EQ(PercentRounded(2, 3), 67);
    EXPECT_EQ(PercentRounded(1, 200), 1) << "0.5 rounds up";
    EXPECT_EQ(PercentRounded(0, 0), 0);
}

// Sends nothing; answers for the live addresses at once, as the echo receiver would: a Windows
// stack with code 0, others echoing the request's code. The first request to an address in
// `loseFirst` gets no answer.
class FakeSender : public EchoSender {
public:
    FakeSender(ScanEngine& engine, IpCheckStarter& checks) : engine_(engine), checks_(checks) {}
    bool Open() override { return true; }
    void Close() override {}
    void Send(std::span<const std::uint8_t> request, Ipv4 address, std::uint32_t,
              std::stop_token) override {
        {
            std::lock_guard lock(mutex);
            sent.push_back({address, request[1]});
        }
        if (loseFirst.erase(address)) return;
        if (live.count(address) && engine_.acceptReplies) {
            HandleEchoReply(engine_, checks_, address, 64, windows.count(address) ? 0 : request[1]);
        }
        if (onSend) onSend(address);
    }

    std::mutex mutex;
    std::vector<std::pair<Ipv4, std::uint8_t>> sent;  // address, echo code
    std::set<Ipv4> live;
    std::set<Ipv4> windows;
    std::set<Ipv4> loseFirst;
    std::function<void(Ipv4)> onSend;

private:
    ScanEngine& engine_;
    IpCheckStarter& checks_;
};

class QuickProbes : public IpCheckProbes {
public:
    void SendNbtQuery(Ipv4) override {}
    void SendSnmpQuery(Ipv4, const std::vector<std::string>&, SnmpVersion) override {}
    int PreciseHopCount(Ipv4, int estimate, std::stop_token) override { return estimate; }
    std::optional<std::uint8_t> FirstPassReplyCode(Ipv4 address, std::uint32_t,
                                                   std::stop_token) override {
        std::lock_guard lock(mutex);
        asked.push_back(address);
        return firstPassReply ? firstPassReply(address) : std::nullopt;
    }
    std::function<std::optional<std::uint8_t>(Ipv4)> firstPassReply;
    std::mutex mutex;
    std::vector<Ipv4> asked;  // the addresses the IP checks asked with code 30 once more
    // With silentNameServer set, a lookup waits until it is stopped, as one to a name server
    // that never answers does.
    ReverseName ReverseLookup(Ipv4, std::stop_token stop) override {
        if (silentNameServer) {
            std::mutex m;
            std::condition_variable_any never;
            std::unique_lock lock(m);
            never.wait(lock, stop, [] { return false; });
        }
        return std::nullopt;
    }
    std::atomic<bool> silentNameServer{false};
};

class RecordingFinisher : public CycleFinisher {
public:
    SaveOutcome SaveProfile(std::string&) override { return ++saves, SaveOutcome::Saved; }
    bool ReportStep(std::string& why) override {
        ++reportSteps;
        if (stepLost) why = "no space left on device";
        return !stepLost;
    }
    bool stepLost = false;
    bool RunTrapping() override { return ++trappings, false; }
    std::atomic<int> saves{0}, reportSteps{0}, trappings{0};
};

class RecordingCycleView : public test::RecordingView {
public:
    // A gate in the cycle's first steps: a test that holds `gate` keeps the cycle there.
    void CloseToolWindows() override {
        entered = true;
        gate.acquire();
        gate.release();
    }
    std::atomic<bool> entered{false};
    std::binary_semaphore gate{1};
    void PlaySound(std::string_view file) override { sounds.emplace_back(file); }
    void CycleEnded(bool completed) override { ended.push_back(completed); }
    void SortKeyChanged(int, int key) override { sortKeys.push_back(key); }
    void ReportStepFailed(const std::string& why) override { stepsLost.push_back(why); }
    std::vector<std::string> sounds;
    std::vector<std::string> stepsLost;
    std::vector<bool> ended;
    std::vector<int> sortKeys;
};

struct CycleTest : ::testing::Test {
    RecordingCycleView view;
    ScanEngine engine{view, 0x4242};
    QuickProbes probes;
    IpCheckPool checks{engine, probes, 8};
    FakeSender sender{engine, checks};
    RecordingFinisher finisher;
    RefreshCycle cycle{engine, checks, view, finisher, sender};

    void SetUp() override {
        engine.network = {2, 100, 1, 32, 1, 1, 1, false};
    }
    void AddLoaded(const char* dotted) {
        engine.nodes.Insert(test::LoadedRow(dotted), kSortByAddress);
        engine.totals.listed += 1;
    }
    std::vector<std::string> Sent() {
        std::lock_guard lock(sender.mutex);
        std::vector<std::string> out;
        for (const auto& [a, code] : sender.sent) {
            out.push_back(FormatDotted(a) + "/" + std::to_string(code));
        }
        return out;
    }
};

TEST_F(CycleTest, PassesPingOnlyWhatHasNotAnsweredAndSkipDotZeroAndBroadcast) {
    AddLoaded("10.0.0.1");
    AddLoaded("10.0.0.2");
    AddLoaded("10.0.0.3");
    test::AddRange(engine, "10.0.0.0", 8);
    test::AddRange(engine, "10.0.0.254", 3);  // .254, .255 and 10.0.1.0
    sender.live = {Ip("10.0.0.1"), Ip("10.0.0.3"), Ip("10.0.0.5")};
    ASSERT_TRUE(cycle.StartRefresh());
    EXPECT_FALSE(cycle.StartRefresh()) << "a second press during a cycle does nothing";
    cycle.Wait();
    ASSERT_TRUE(cycle.lastCycleCompleted());
    const std::vector<std::string> expected = {
        // refresh, pass 1 (code 30) and pass 2 (code 0): only the node that did not answer
        "10.0.0.1/30", "10.0.0.2/30", "10.0.0.3/30", "10.0.0.2/0",
        // discovery, pass 1: addresses not listed, never .0 or .255
        "10.0.0.4/30", "10.0.0.5/30", "10.0.0.6/30", "10.0.0.7/30", "10.0.0.254/30",
        // pass 2: 10.0.0.5 is a node now
        "10.0.0.4/0", "10.0.0.6/0", "10.0.0.7/0", "10.0.0.254/0"};
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(engine.scanDone.load(), (8u + 3u) * 2u) << ".0 and .255 still count";
    EXPECT_EQ(engine.totals, (Counters{4, 3, 1}));
    EXPECT_EQ(finisher.saves.load(), 1);
    EXPECT_EQ(finisher.trappings.load(), 1);
    EXPECT_EQ(finisher.reportSteps.load(), 0);
    EXPECT_EQ(view.sounds, std::vector<std::string>{"sounds/ready.wav"});
    EXPECT_EQ(view.ended, std::vector<bool>{true});
    EXPECT_FALSE(engine.refreshRunning);
    EXPECT_FALSE(engine.acceptReplies);
    EXPECT_TRUE(view.Logged(" * Scan Number: 2 From IP: 10.0.0.254 Total IPs: 3"));
    EXPECT_TRUE(view.Logged(" * Profile Saved"));
    // Both phases note their sends: each answer, from a listed node or a new one, has a time.
    for (const char* address : {"10.0.0.1", "10.0.0.3", "10.0.0.5"}) {
        const auto took = engine.lastRoundTrip.find(Ip(address));
        ASSERT_NE(took, engine.lastRoundTrip.end()) << address;
        EXPECT_GE(took->second, 0.0) << address;
        EXPECT_LT(took->second, 0.5) << address;
    }
}

// Only a reply that can answer a code-30 request tells the class: a reply with code 0 from an
// address already asked with code 0 leaves a known node's class and sends a new node's IP check
// to ask once more.
TEST_F(CycleTest, SystemClassComesOnlyFromRepliesToTheFirstPassCode) {
    AddLoaded("10.0.0.1");  // listed as WINDOWS, in truth Linux
    AddLoaded("10.0.0.2");  // listed as WINDOWS
    test::AddRange(engine, "10.0.0.0", 16);
    const std::set<Ipv4> windows = {Ip("10.0.0.2"), Ip("10.0.0.5"), Ip("10.0.0.7")};
    sender.live = {Ip("10.0.0.1"), Ip("10.0.0.2"), Ip("10.0.0.3"), Ip("10.0.0.4"),
                   Ip("10.0.0.5"), Ip("10.0.0.6"), Ip("10.0.0.7")};
    sender.windows = windows;
    sender.loseFirst = {Ip("10.0.0.1"), Ip("10.0.0.3"), Ip("10.0.0.4"), Ip("10.0.0.5")};
    probes.firstPassReply = [&windows](Ipv4 a) -> std::optional<std::uint8_t> {
        if (a == Ip("10.0.0.3")) return std::nullopt;  // gone again before the check asks
        return windows.count(a) ? 0 : 30;
    };
    ASSERT_TRUE(cycle.StartRefresh());
    cycle.Wait();
    ASSERT_TRUE(cycle.lastCycleCompleted());
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"10.0.0.1", "WINDOWS"},  // a late code-0 reply keeps the known class
        {"10.0.0.2", "WINDOWS"},
        {"10.0.0.3", "WINDOWS"},  // no answer to the check's echo: as the late reply says
        {"10.0.0.4", "NON WIN"},  // the check's code-30 echo was echoed back
        {"10.0.0.5", "WINDOWS"},
        {"10.0.0.6", "NON WIN"},
        {"10.0.0.7", "WINDOWS"},
    };
    for (const auto& [address, osClass] : expected) {
        const long i = engine.FindNode(Ip(address));
        ASSERT_GE(i, 0) << address;
        const NodeRow& row = engine.nodes.row(static_cast<std::size_t>(i));
        EXPECT_EQ(row.texts[kColSistOp], osClass) << address;
        if (row.record.prevState == NodeState::New) {
            EXPECT_EQ(row.icons[kColSistOp],
                      std::string(osClass) == "WINDOWS" ? icon::kOsWindows : icon::kOsOther)
                << address;
        }
        EXPECT_EQ(row.record.osUndecided, 0) << address;
    }
    std::lock_guard lock(probes.mutex);
    EXPECT_EQ(std::set<Ipv4>(probes.asked.begin(), probes.asked.end()),
              (std::set<Ipv4>{Ip("10.0.0.3"), Ip("10.0.0.4"), Ip("10.0.0.5")}))
        << "only new nodes whose first request was lost are asked again";
}

TEST_F(CycleTest, StartRefreshResetsStatesAndTheSortKeyComesBack) {
    AddLoaded("10.0.0.1");
    test::AddRange(engine, "10.0.0.0", 4);
    engine.ranges[0].counters = {1, 1, 0};
    engine.nodes.row(0).record.curState = NodeState::Online;
    engine.nodes.row(0).texts[kColStato] = "ONLINE";
    engine.sortKey = 4;
    engine.reportRunning = true;
    ASSERT_TRUE(cycle.StartRefresh());
    cycle.Wait();
    const NodeRow& row = engine.nodes.row(0);
    EXPECT_EQ(row.record.prevState, NodeState::Online);
    EXPECT_EQ(row.record.curState, NodeState::Offline);
    EXPECT_EQ(row.icons[kColStato], icon::kOfflineNow);
    EXPECT_EQ(engine.ranges[0].counters, (Counters{1, 0, 1}));
    EXPECT_EQ(view.sortKeys, (std::vector<int>{0, 4})) << "by address while it runs, then back";
    EXPECT_EQ(engine.sortKey, 4);
    EXPECT_EQ(finisher.reportSteps.load(), 1);
    EXPECT_TRUE(view.Logged(" * Reporting-Step Completed"));
    EXPECT_TRUE(view.stepsLost.empty());

    // A step that cannot be written is said to be lost, never claimed as completed.
    finisher.stepLost = true;
    ASSERT_TRUE(cycle.StartRefresh());
    cycle.Wait();
    EXPECT_EQ(view.stepsLost, std::vector<std::string>{"no space left on device"});
    EXPECT_TRUE(view.Logged(" ! Reporting-Step Lost: no space left on device"));
}

TEST_F(CycleTest, StopMidDiscoveryEndsCleanlyWithoutSaving) {
    engine.network.blockPauseMs = 20;
    test::AddRange(engine, "10.0.0.0", 254);
    std::atomic<int> sends{0};
    sender.onSend = [&](Ipv4) { ++sends; };
    ASSERT_TRUE(cycle.StartRefresh());
    while (sends < 40) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(cycle.Stop());
    EXPECT_FALSE(engine.refreshRunning);
    EXPECT_FALSE(engine.acceptReplies);
    EXPECT_EQ(engine.ActiveChecks(), 0u);
    EXPECT_LT(sends.load(), 254);
    EXPECT_EQ(finisher.saves.load(), 0);
    EXPECT_EQ(finisher.trappings.load(), 0);
    EXPECT_EQ(view.ended, std::vector<bool>{false});
    EXPECT_EQ(view.sounds, std::vector<std::string>{"sounds/stop.wav"});
    EXPECT_TRUE(view.Logged(" * STOP: Stop Completed"));
    EXPECT_FALSE(cycle.Stop()) << "nothing left to stop";

    // The next refresh starts again from the beginning.
    sends = 0;
    ASSERT_TRUE(cycle.StartRefresh());
    cycle.Wait();
    EXPECT_TRUE(cycle.lastCycleCompleted());
    EXPECT_EQ(finisher.saves.load(), 1);
}

// A stop that comes while the cycle is still setting itself up ends it there: nothing is sent,
// saved or trapped.
TEST_F(CycleTest, StopBeforeTheFirstSendEndsTheCycleAtOnce) {
    test::AddRange(engine, "10.0.0.0", 254);
    view.gate.acquire();  // the cycle will wait in its first steps
    ASSERT_TRUE(cycle.StartRefresh());
    while (!view.entered) std::this_thread::sleep_for(1ms);
    std::jthread stopper([&] { EXPECT_TRUE(cycle.Stop()); });
    while (!view.Logged(" * STOP: Stop of DiscoveryThread Completed")) std::this_thread::sleep_for(1ms);
    view.gate.release();
    stopper.join();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(finisher.saves.load(), 0);
    EXPECT_EQ(finisher.trappings.load(), 0);
    EXPECT_EQ(view.ended, std::vector<bool>{false});
}

// A stop while the cycle waits for IP checks stuck on a silent name server ends at once, and the
// stopped cycle neither saves nor traps.
TEST_F(CycleTest, StopDuringTheWaitForIpChecksEndsAtOnceWithoutSaving) {
    probes.silentNameServer = true;
    test::AddRange(engine, "10.0.0.0", 8);
    sender.live = {Ip("10.0.0.3")};
    ASSERT_TRUE(cycle.StartRefresh());
    while (!view.Logged(" * Waiting for IP Checks to Terminate (001 left)")) {
        std::this_thread::sleep_for(1ms);
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(cycle.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(engine.ActiveChecks(), 0u);
    EXPECT_EQ(finisher.saves.load(), 0);
    EXPECT_EQ(finisher.trappings.load(), 0);
    EXPECT_FALSE(cycle.lastCycleCompleted());
}

// Once a cycle has ended, a late reply changes nothing and starts no check.
TEST_F(CycleTest, RepliesAfterTheCycleAreIgnored) {
    test::AddRange(engine, "10.0.0.0", 8);
    ASSERT_TRUE(cycle.StartRefresh());
    cycle.Wait();
    EXPECT_FALSE(HandleEchoReply(engine, checks, Ip("10.0.0.4"), 64, 0));
    EXPECT_EQ(engine.nodes.size(), 0u);
    EXPECT_EQ(engine.ActiveChecks(), 0u);
}

}  // namespace
}  // namespace vtx
