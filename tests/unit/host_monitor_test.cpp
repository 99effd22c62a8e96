// The watch over loopback: raw sockets need CAP_NET_RAW, as the programs do.
#include "hostmonitor/host_monitor.h"

#include "hostmonitor/criteria_scan.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace vtx {
namespace {

constexpr Ipv4 kLoopback = 0x7F000001;

class RecordingView : public HostMonitorView {
public:
    void HostStateChanged(std::size_t, HostState) override {}
    void CycleBusy() override {
        std::lock_guard guard(mutex);
        ++busy;
    }
    void CycleEnded(const std::vector<std::size_t>& changed, std::optional<Ipv4> pending) override {
        std::lock_guard guard(mutex);
        alerts.push_back(!changed.empty());
        delivered.push_back(pending);
    }
    std::mutex mutex;
    int busy = 0;
    std::vector<bool> alerts;
    std::vector<std::optional<Ipv4>> delivered;
};

std::unique_ptr<HostMonitor> OpenOrSkip(RecordingView& view) {
    auto monitor = HostMonitor::Open(view, 0, {1, 100});
    if (!monitor)
        return nullptr;
    return std::move(monitor.value());
}

MonitoredHost Host(Ipv4 address, std::vector<std::uint16_t> ports = {}) {
    MonitoredHost host;
    host.record = {address, "", std::move(ports)};
    return host;
}

TEST(HostMonitor, EmptyListOnlyDeliversThePendingAddress) {
    RecordingView view;
    auto monitor = OpenOrSkip(view);
    if (!monitor)
        GTEST_SKIP() << "no raw sockets here";
    EXPECT_FALSE(monitor->KeepWhileBusy(0x0A000007));  // not busy: handled at once
    monitor->KeepForNextCycle(0x0A000009);             // the command line's address
    ASSERT_TRUE(monitor->StartCycle(std::chrono::seconds(1)));
    monitor->WaitForCycle();
    EXPECT_EQ(view.busy, 0);
    ASSERT_EQ(view.alerts.size(), 1u);
    EXPECT_FALSE(view.alerts[0]);
    EXPECT_EQ(view.delivered[0], std::optional<Ipv4>(0x0A000009));
}

TEST(HostMonitor, LoopbackIsUpAndTheFirstCycleNeverAlerts) {
    RecordingView view;
    auto monitor = OpenOrSkip(view);
    if (!monitor)
        GTEST_SKIP() << "no raw sockets here";
    ASSERT_TRUE(monitor->SetHosts({Host(kLoopback)}));
    ASSERT_TRUE(monitor->StartCycle(std::chrono::seconds(1)));
    EXPECT_FALSE(monitor->StartCycle(std::chrono::seconds(1)));  // one at a time
    EXPECT_TRUE(monitor->KeepWhileBusy(0x0A000007));
    EXPECT_TRUE(monitor->KeepWhileBusy(0x0A000008));   // the later one wins
    EXPECT_FALSE(monitor->AddHost(Host(0x7F000002)));  // the list is fixed during a cycle
    monitor->WaitForCycle();
    ASSERT_EQ(monitor->Hosts().size(), 1u);
    EXPECT_EQ(monitor->Hosts()[0].state, HostState::Up);
    ASSERT_EQ(view.alerts.size(), 1u);
    EXPECT_FALSE(view.alerts[0]);
    EXPECT_EQ(view.delivered[0], std::optional<Ipv4>(0x0A000008));
    EXPECT_EQ(view.busy, 1);
}

TEST(HostMonitor, AHostJustAddedThatStaysUpDoesNotAlert) {
    RecordingView view;
    auto monitor = OpenOrSkip(view);
    if (!monitor)
        GTEST_SKIP() << "no raw sockets here";
    MonitoredHost host = Host(kLoopback);
    host.previous = HostState::Up;
    ASSERT_TRUE(monitor->SetHosts({host}));
    ASSERT_TRUE(monitor->StartCycle(std::chrono::seconds(1)));
    monitor->WaitForCycle();
    EXPECT_EQ(monitor->Hosts()[0].state, HostState::Up);
    EXPECT_FALSE(view.alerts.back());
    EXPECT_LT(monitor->LastCycle().total.count(), 1500);
}

TEST(CriteriaRows, PortsAndTexts) {
    const std::vector<ServiceEntry> services = {{21, "ftp", ""}, {80, "http", ""}, {80, "www", ""}};
    EXPECT_EQ(StoredPortCriterion(80, services), "TCP Port 80 (http)");
    EXPECT_EQ(StoredPortCriterion(8080, services), "TCP Port 8080 (-)");
    EXPECT_EQ(PortsOfCriteria({"Ping Sweep", "TCP Port 8080 (odd name 9)", "UDP Check",
                               "TCP Port 21 (ftp)", "TCP Port ", "TCP Port x (y)"}),
              (std::vector<std::uint16_t>{8080, 21}));
    std::stop_source stop;
    EXPECT_EQ(NameForTypedHost("srv.example", kLoopback, stop.get_token()), "srv.example");
    EXPECT_EQ(NameForTypedHost(std::string(500, 'a'), kLoopback, stop.get_token()).size(),
              kMaxHostName);
    // A multibyte character at the limit is never cut in half.
    EXPECT_EQ(
        NameForTypedHost(std::string(398, 'a') + "\xC3\xA8", kLoopback, stop.get_token()).size(),
        398u);
}

}  // namespace
}  // namespace vtx
