#include "hostmonitor/host_monitor.h"

#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/icmp_view.h"
#include "common/icmp_wait.h"
#include "common/sleep.h"
#include "common/tcp_connect.h"
#include "common/ticks.h"
#include "common/wait.h"

#include <algorithm>
#include <array>

namespace vtx {

namespace {

constexpr int kReceiverTtl = 30;
constexpr std::uint16_t kFirstProbePort = 5;
constexpr std::size_t kUdpProbeLength = 32;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

}  // namespace

struct HostMonitor::TcpCheck {
    std::stop_source stop;
    bool ended = false;  // under the monitor's lock
    std::jthread thread;
};

std::vector<std::uint8_t> HostorixEchoRequest(std::uint16_t identifier) {
    std::vector<std::uint8_t> request(kHostorixEchoLength);
    BuildEchoRequest(request, 0, identifier, kHostorixEchoCode);
    return request;
}

void PrimeIcmpReceiver(const Socket& raw) {
    SendTo(raw, kLoopbackAddress, 0, HostorixEchoRequest(1));
}

Result<std::unique_ptr<HostMonitor>, SocketError> HostMonitor::Open(HostMonitorView& view,
                                                                    std::uint16_t udpPort,
                                                                    HostMonitorTiming timing) {
    auto udp = OpenUdpBound(udpPort, true);
    if (!udp)
        return udp.error();
    auto receive = OpenRawIcmp(kReceiverTtl);
    if (!receive)
        return receive.error();
    return std::unique_ptr<HostMonitor>(
        new HostMonitor(view, std::move(udp.value()), std::move(receive.value()), timing));
}

HostMonitor::HostMonitor(HostMonitorView& view, Socket udp, Socket receive,
                         HostMonitorTiming timing)
    : view_(view), timing_(timing), udp_(std::move(udp)), receive_(std::move(receive)) {
    // Until the first sweep sets its identifier, only the answers to our UDP probes count.
    ReceiveOnly(receive_, OwnAnswers(0));
    PrimeIcmpReceiver(receive_);
    receiver_ = std::jthread([this](std::stop_token stop) { Receive(stop); });
}

HostMonitor::~HostMonitor() {
    if (cycle_.joinable()) {
        cycle_.request_stop();
        cycle_.join();
    }
    receiver_.request_stop();
    if (receiver_.joinable())
        receiver_.join();
}

std::vector<MonitoredHost> HostMonitor::Hosts() const {
    std::lock_guard guard(lock_);
    std::vector<MonitoredHost> hosts;
    hosts.reserve(hosts_.size());
    for (const Entry& e : hosts_)
        hosts.push_back(e.host);
    return hosts;
}

bool HostMonitor::SetHosts(std::vector<MonitoredHost> hosts) {
    if (busy_)
        return false;
    std::lock_guard guard(lock_);
    hosts_.clear();
    for (MonitoredHost& h : hosts)
        hosts_.push_back({std::move(h), nullptr});
    return true;
}

bool HostMonitor::AddHost(MonitoredHost host) {
    if (busy_)
        return false;
    std::lock_guard guard(lock_);
    hosts_.push_back({std::move(host), nullptr});
    return true;
}

bool HostMonitor::ReplaceHost(std::size_t index, MonitoredHost host) {
    if (busy_)
        return false;
    std::lock_guard guard(lock_);
    if (index >= hosts_.size())
        return false;
    hosts_[index] = {std::move(host), nullptr};
    return true;
}

bool HostMonitor::RemoveHost(std::size_t index) {
    if (busy_)
        return false;
    std::lock_guard guard(lock_);
    if (index >= hosts_.size())
        return false;
    hosts_.erase(hosts_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::optional<std::size_t> HostMonitor::MoveHost(std::size_t from, std::size_t to) {
    if (busy_)
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (from >= hosts_.size())
        return std::nullopt;
    std::vector<MonitoredHost> hosts;
    for (Entry& e : hosts_)
        hosts.push_back(std::move(e.host));
    const std::size_t at = vtx::MoveHost(hosts, from, to);
    for (std::size_t i = 0; i < hosts.size(); ++i)
        hosts_[i] = {std::move(hosts[i]), nullptr};
    return at;
}

bool HostMonitor::Contains(Ipv4 address) const {
    std::lock_guard guard(lock_);
    for (const Entry& e : hosts_) {
        if (e.host.record.address == address)
            return true;
    }
    return false;
}

bool HostMonitor::KeepWhileBusy(Ipv4 address) {
    std::lock_guard guard(lock_);
    if (!busy_)
        return false;
    pending_ = address;
    return true;
}

void HostMonitor::KeepForNextCycle(Ipv4 address) {
    std::lock_guard guard(lock_);
    pending_ = address;
}

std::optional<Ipv4> HostMonitor::TakePending() {
    std::lock_guard guard(lock_);
    return std::exchange(pending_, std::nullopt);
}

CycleFigures HostMonitor::LastCycle() const {
    std::lock_guard guard(lock_);
    return figures_;
}

bool HostMonitor::StartCycle(std::chrono::seconds tcpBudget) {
    if (cycleRunning_.exchange(true))
        return false;
    if (cycle_.joinable())
        cycle_.join();  // the last cycle's thread, already at its end
    std::size_t count = 0;
    {
        std::lock_guard guard(lock_);
        cycleStart_ = Clock::now().time_since_epoch().count();
        for (Entry& e : hosts_) {
            e.host.state = HostState::Checking;
            e.host.upBy = UpCriterion::None;
            e.host.decidedAfter = milliseconds(0);
        }
        count = hosts_.size();
        busy_ = count > 0;
    }
    for (std::size_t i = 0; i < count; ++i)
        view_.HostStateChanged(i, HostState::Checking);
    cycle_ = std::jthread(
        [this, budget = milliseconds(tcpBudget)](std::stop_token stop) { RunCycle(budget, stop); });
    return true;
}

void HostMonitor::WaitForCycle() {
    if (cycle_.joinable())
        cycle_.join();
}

void HostMonitor::RunCycle(milliseconds budget, std::stop_token threadStop) {
    // The cycle ends early when its thread is asked to (the monitor goes) or on Halt().
    std::stop_source stopSource;
    const std::stop_callback onThreadStop(threadStop, [&stopSource] { stopSource.request_stop(); });
    const std::stop_callback onHalt(halt_.get_token(), [&stopSource] { stopSource.request_stop(); });
    const std::stop_token stop = stopSource.get_token();
    std::vector<std::size_t> changed;
    if (busy_) {
        view_.CycleBusy();
        const auto started = Clock::now();
        std::jthread sweep([this, stop] { Sweep(stop); });
        sweep.join();
        const milliseconds sweepTime = Since(started);

        const auto tcpStarted = Clock::now();
        std::vector<std::shared_ptr<TcpCheck>> checks = StartTcpChecks(budget);
        WaitWithBudget(
            checks.size(), budget,
            [&](std::size_t i, milliseconds left) {
                return !checks[i] || WaitForCheck(checks[i], left, stop);
            },
            [&](std::size_t i) { StopCheck(i, checks[i]); },
            [start = Clock::now()] { return Since(start); });
        std::size_t threads = 0;
        for (auto& check : checks) {
            if (!check)
                continue;
            ++threads;
            check->thread.join();  // stopped ones end within one wait slice
        }
        std::vector<std::size_t> downs;
        {
            std::lock_guard guard(lock_);
            std::vector<MonitoredHost> hosts;
            for (std::size_t i = 0; i < hosts_.size(); ++i) {
                hosts_[i].check.reset();
                if (hosts_[i].host.state == HostState::Checking) {
                    hosts_[i].host.state = HostState::Down;
                    hosts_[i].host.decidedAfter = SinceCycleStart();
                    downs.push_back(i);
                }
                hosts.push_back(hosts_[i].host);
            }
            changed = DetectChanges(hosts);
            for (std::size_t i = 0; i < hosts.size(); ++i)
                hosts_[i].host.previous = hosts[i].previous;
            figures_ = {sweepTime, Since(tcpStarted), Since(started), threads};
            busy_ = false;
        }
        for (const std::size_t index : downs)
            view_.HostStateChanged(index, HostState::Down);
    }
    const std::optional<Ipv4> pending = TakePending();
    cycleRunning_ = false;
    view_.CycleEnded(changed, pending);
}

void HostMonitor::Sweep(std::stop_token stop) {
    const auto identifier = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
    ReceiveOnly(receive_, OwnAnswers(identifier));
    cycleId_ = 0x10000u | identifier;
    auto raw = OpenIcmpSender(64);  // the receiver reads the answers
    const std::vector<std::uint8_t> echo = HostorixEchoRequest(identifier);
    const std::array<std::uint8_t, kUdpProbeLength> probe{};
    const auto pause = std::chrono::milliseconds(timing_.probePauseMs);
    for (std::uint16_t round = 0; round < 2; ++round) {
        for (std::size_t i = 0;; ++i) {
            Ipv4 address = 0;
            {
                std::lock_guard guard(lock_);
                if (i >= hosts_.size())
                    break;
                if (hosts_[i].host.state == HostState::Up)
                    continue;
                address = hosts_[i].host.record.address;
            }
            SendTo(udp_, address, static_cast<std::uint16_t>(kFirstProbePort + round), probe);
            if (!SleepFor(pause, stop))
                return;
            if (raw)
                SendTo(raw.value(), address, 0, echo);
            if (!SleepFor(pause, stop))
                return;
        }
    }
    if (raw)
        raw.value().close();
    SleepFor(std::chrono::milliseconds(timing_.lateAnswerMs), stop);
}

IcmpInterest HostMonitor::OwnAnswers(std::uint16_t sweepIdentifier) const {
    IcmpInterest interest;
    interest.identifier = sweepIdentifier;
    interest.echoReplies = sweepIdentifier != 0;
    interest.closedPortsOf = LocalPort(udp_);
    return interest;
}

void HostMonitor::Receive(std::stop_token stop) {
    while (!stop.stop_requested()) {
        long leftUs = 200'000;
        const auto view = ReceiveIcmpSlice(receive_, leftUs);
        if (!view)
            continue;
        const std::uint32_t cycle = cycleId_;
        const bool ours = cycle != 0 && view->identifier == (cycle & 0xFFFF);
        const bool closedPort = view->type == kIcmpUnreachable && view->code == 3;
        if (ours || closedPort)
            Accept(view->source, closedPort ? UpCriterion::Udp : UpCriterion::Icmp);
    }
}

std::chrono::milliseconds HostMonitor::SinceCycleStart() const {
    return std::chrono::duration_cast<milliseconds>(
        Clock::now() - Clock::time_point(Clock::duration(cycleStart_.load())));
}

void HostMonitor::Accept(Ipv4 from, UpCriterion criterion) {
    std::optional<std::size_t> turnedUp;
    {
        std::lock_guard guard(lock_);
        for (std::size_t i = 0; i < hosts_.size(); ++i) {
            Entry& e = hosts_[i];
            if (e.host.record.address != from)
                continue;
            if (e.host.state != HostState::Up) {
                e.host.state = HostState::Up;
                e.host.upBy = criterion;
                e.host.decidedAfter = SinceCycleStart();
                if (e.check) {
                    e.check->stop.request_stop();
                    e.check.reset();
                }
                turnedUp = i;
            }
            break;
        }
    }
    if (turnedUp)
        view_.HostStateChanged(*turnedUp, HostState::Up);
}

std::vector<std::shared_ptr<HostMonitor::TcpCheck>> HostMonitor::StartTcpChecks(
    milliseconds budget) {
    const std::uint32_t deadline = TickCountMs() + static_cast<std::uint32_t>(budget.count());
    std::lock_guard guard(lock_);
    std::vector<std::shared_ptr<TcpCheck>> checks(hosts_.size());
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        Entry& e = hosts_[i];
        // A host without ports gets a check that ends at once: no thread for it.
        if (e.host.state != HostState::Checking || e.host.record.ports.empty())
            continue;
        auto check = std::make_shared<TcpCheck>();
        e.check = check;
        checks[i] = check;
        check->thread =
            std::jthread([this, i, check, deadline] { RunTcpCheck(i, check, deadline); });
    }
    return checks;
}

void HostMonitor::RunTcpCheck(std::size_t index, const std::shared_ptr<TcpCheck>& check,
                              std::uint32_t deadlineMs) {
    const std::stop_token stop = check->stop.get_token();
    std::vector<std::uint16_t> ports;
    Ipv4 address = 0;
    {
        std::lock_guard guard(lock_);
        ports = hosts_[index].host.record.ports;
        address = hosts_[index].host.record.address;
    }
    bool up = false;
    for (const std::uint16_t port : ports) {
        const auto left = static_cast<std::int32_t>(deadlineMs - TickCountMs());
        if (left <= 0)
            break;
        const ConnectOutcome outcome =
            ConnectWithin(address, port, static_cast<std::uint32_t>(left), stop);
        if (outcome == ConnectOutcome::Stopped)
            break;
        if (outcome == ConnectOutcome::Connected) {
            up = true;
            break;
        }
    }
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        // A check that was stopped (the receiver's answer or the end of the budget) says nothing.
        if (up && !stop.stop_requested() && hosts_[index].host.state != HostState::Up) {
            hosts_[index].host.state = HostState::Up;
            hosts_[index].host.upBy = UpCriterion::Tcp;
            hosts_[index].host.decidedAfter = SinceCycleStart();
            changed = true;
        }
        check->ended = true;
    }
    checkEnded_.notify_all();
    if (changed)
        view_.HostStateChanged(index, HostState::Up);
}

bool HostMonitor::WaitForCheck(const std::shared_ptr<TcpCheck>& check, milliseconds limit,
                               std::stop_token stop) {
    const auto until = Clock::now() + limit;
    std::unique_lock guard(lock_);
    while (!check->ended) {
        // Looks at the cycle's own stop (the program closing) every 100 ms.
        if (stop.stop_requested() || Clock::now() >= until)
            return false;
        checkEnded_.wait_for(guard,
                             std::min<Clock::duration>(milliseconds(100), until - Clock::now()));
    }
    return true;
}

void HostMonitor::StopCheck(std::size_t index, const std::shared_ptr<TcpCheck>& check) {
    if (!check)
        return;
    std::lock_guard guard(lock_);
    if (hosts_[index].check != check)
        return;  // the receiver stopped and forgot it already
    check->stop.request_stop();
    hosts_[index].check.reset();
}

}  // namespace vtx
