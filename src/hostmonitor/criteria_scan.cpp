#include "hostmonitor/criteria_scan.h"

#include "common/echo_request.h"
#include "common/icmp_filter.h"
#include "common/icmp_view.h"
#include "common/icmp_wait.h"
#include "common/resolve.h"
#include "common/sleep.h"
#include "common/tcp_connect.h"
#include "common/ticks.h"
#include "common/utf8_text.h"
#include "common/wait.h"
#include "hostmonitor/host_file.h"
#include "hostmonitor/host_monitor.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <thread>

namespace vtx {

namespace {

constexpr std::uint16_t kFirstProbePort = 5;
constexpr int kTries = 4;
constexpr char kPortRowPrefix[] = "TCP Port ";

// Serialises what the scan's threads report, so the observer hears one thing at a time.
class Reporter {
public:
    explicit Reporter(CriteriaObserver& observer) : observer_(observer) {}
    void Found(const std::string& row, std::stop_token stop) {
        std::lock_guard guard(mutex_);
        if (!stop.stop_requested())
            observer_.CriterionFound(row);
    }
    void Tried(bool open, const std::string& row, std::stop_token stop) {
        std::lock_guard guard(mutex_);
        if (stop.stop_requested())
            return;
        observer_.PortTried();
        if (open)
            observer_.CriterionFound(row);
    }
    void FirstStepsEnded(const std::string& name, std::stop_token stop) {
        std::lock_guard guard(mutex_);
        if (!stop.stop_requested())
            observer_.FirstStepsEnded(name);
    }

private:
    std::mutex mutex_;
    CriteriaObserver& observer_;
};

bool PingTest(Ipv4 address, const CriteriaScanSettings& settings, std::stop_token stop) {
    const auto identifier = static_cast<std::uint16_t>(CurrentThreadId() & 0xFFFF);
    auto raw = OpenIcmpReader(64, {.identifier = identifier});
    if (!raw)
        return false;
    for (int i = 0; i < kTries; ++i) {
        std::array<std::uint8_t, kHostorixEchoLength> request{};
        BuildEchoRequest(request, static_cast<std::uint16_t>(i), identifier, kHostorixEchoCode);
        if (SendFresh(raw.value(), address, request) < 0)
            continue;
        const EchoMatch match{identifier, static_cast<std::uint16_t>(i), true, false};
        const EchoAnswer answer = AwaitEchoAnswer(raw.value(), match, settings.pingWaitMs, stop);
        if (answer.kind == EchoAnswer::Kind::Replied)
            return true;
        if (answer.kind == EchoAnswer::Kind::Stopped)
            return false;
    }
    return false;
}

// Waits for "port unreachable" from the address; false after the time or on a stop.
bool AwaitClosedPort(const Socket& raw, Ipv4 address, std::uint32_t waitMs, std::stop_token stop) {
    long leftUs = static_cast<long>(waitMs) * 1000;
    while (leftUs > 0 && !stop.stop_requested()) {
        const auto view = ReceiveIcmpSlice(raw, leftUs);
        if (view && view->source == address && view->type == kIcmpUnreachable && view->code == 3)
            return true;
    }
    return false;
}

bool UdpTest(Ipv4 address, const Socket& udp, const CriteriaScanSettings& settings,
             std::stop_token stop) {
    // The port-unreachable answers to the probes this socket's datagrams are; nothing else.
    auto raw = OpenIcmpReader(64, {.echoReplies = false, .closedPortsOf = LocalPort(udp)});
    if (!raw)
        return false;
    PrimeIcmpReceiver(raw.value());
    const std::array<std::uint8_t, 32> probe{};
    for (int a = 0; a < kTries; ++a) {
        const long sent =
            SendTo(udp, address, static_cast<std::uint16_t>(kFirstProbePort + a), probe);
        if (sent < 0 && errno == ECONNREFUSED)
            return true;  // an earlier datagram's answer
        if (AwaitClosedPort(raw.value(), address, settings.udpWaitMs, stop))
            return true;
        if (stop.stop_requested())
            return false;
    }
    return false;
}

void TcpWorker(Ipv4 address, const ServiceEntry* first, std::size_t count,
               const CriteriaScanSettings& settings, Reporter& reporter, std::stop_token stop) {
    if (!SleepFor(std::chrono::milliseconds(settings.workerStartDelayMs), stop))
        return;
    for (std::size_t j = 0; j < count; ++j) {
        const ServiceEntry& entry = first[j];
        const ConnectOutcome outcome =
            ConnectWithin(address, entry.port, settings.connectTimeoutMs, stop);
        if (outcome == ConnectOutcome::Stopped)
            return;
        reporter.Tried(outcome == ConnectOutcome::Connected,
                       PortCriterion(std::to_string(entry.port), entry.name), stop);
    }
}

}  // namespace

std::string PortCriterion(const std::string& portText, const std::string& service) {
    return kPortRowPrefix + portText + " (" + service + ")";
}

std::string StoredPortCriterion(std::uint16_t port, const std::vector<ServiceEntry>& services) {
    const auto entry = std::find_if(services.begin(), services.end(),
                                    [port](const ServiceEntry& e) { return e.port == port; });
    return PortCriterion(std::to_string(port), entry == services.end() ? "-" : entry->name);
}

std::vector<std::uint16_t> PortsOfCriteria(const std::vector<std::string>& checkedRows) {
    std::vector<std::uint16_t> ports;
    const std::size_t skip = sizeof kPortRowPrefix - 1;
    for (const std::string& row : checkedRows) {
        if (row.empty() || row[0] != 'T' || row.size() <= skip)
            continue;
        std::uint16_t port = 0;
        const char* begin = row.data() + skip;
        const auto [end, error] = std::from_chars(begin, row.data() + row.size(), port);
        if (error == std::errc() && end != begin)
            ports.push_back(port);
    }
    return ports;
}

std::string NameForTypedHost(const std::string& typed, Ipv4 resolved, std::stop_token stop) {
    std::string name;
    if (ParseDotted(typed) == resolved) {
        name = LookUpUnlessStopped(ReverseLookup, resolved, std::move(stop)).value_or("");
    } else {
        name = typed;
    }
    return std::string(CutAtCharacter(ValidUtf8(name), kMaxHostName));
}

void RunCriteriaScan(Ipv4 address, const std::string& typed,
                     const std::vector<ServiceEntry>& services, const Socket& udp,
                     const CriteriaScanSettings& settings, CriteriaObserver& observer,
                     std::stop_token stop) {
    Reporter reporter(observer);
    std::string name;
    {
        std::jthread ping([&](std::stop_token) {
            if (PingTest(address, settings, stop))
                reporter.Found(kPingCriterion, stop);
        });
        std::jthread udpTest([&](std::stop_token) {
            if (UdpTest(address, udp, settings, stop))
                reporter.Found(kUdpCriterion, stop);
        });
        std::jthread lookup(
            [&](std::stop_token) { name = NameForTypedHost(typed, address, stop); });

        const std::vector<Block> blocks = Blocks(services.size());
        std::vector<std::jthread> workers;
        workers.reserve(blocks.size());
        for (const Block& block : blocks) {
            workers.emplace_back([&, block](std::stop_token) {
                TcpWorker(address, services.data() + block.first, block.count, settings, reporter,
                          stop);
            });
            if (block.pauseAfter)
                SleepFor(std::chrono::milliseconds(10), stop);
        }
        ping.join();
        udpTest.join();
        lookup.join();
        reporter.FirstStepsEnded(name, stop);
    }  // the workers end here
}

}  // namespace vtx
