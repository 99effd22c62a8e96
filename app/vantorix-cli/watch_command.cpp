#include "watch_command.h"

#include "cli_metrics.h"
#include "cli_output.h"
#include "cli_signals.h"
#include "common/app_folder.h"
#include "common/resolve.h"
#include "common/sleep.h"
#include "common/utf8_text.h"
#include "alerts/alert_channels.h"
#include "alerts/host_alerts.h"
#include "hostmonitor/criteria_scan.h"
#include "hostmonitor/host_monitor.h"
#include "metrics/host_metrics.h"
#include "scan_command.h"

#include <chrono>
#include <ctime>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace vtx::cli {

namespace {

const char* StateText(HostState state) {
    switch (state) {
        case HostState::Down:
            return "down";
        case HostState::Checking:
            return "checking";
        case HostState::Up:
            return "up";
    }
    return "?";
}

std::string Shown(const MonitoredHost& host) {
    return host.record.name.empty() ? FormatDotted(host.record.address)
                                    : PrintableText(host.record.name);
}

// Waits for each cycle's end from the monitor's threads.
class CycleWaiter : public HostMonitorView {
public:
    void HostStateChanged(std::size_t, HostState) override {}
    void CycleBusy() override {}
    void CycleEnded(const std::vector<std::size_t>& changed, std::optional<Ipv4>) override {
        std::lock_guard guard(mutex_);
        changed_ = changed;
        ended_ = true;
        done_.notify_all();
    }
    std::vector<std::size_t> Wait() {
        std::unique_lock guard(mutex_);
        done_.wait(guard, [this] { return ended_; });
        ended_ = false;
        return changed_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool ended_ = false;
    std::vector<std::size_t> changed_;
};

std::string CycleJson(int cycle, const std::vector<MonitoredHost>& hosts,
                      const std::vector<std::size_t>& changed, const CycleFigures& figures) {
    std::string json = "{\"cycle\":" + std::to_string(cycle) +
                       ",\"ms\":" + std::to_string(figures.total.count()) +
                       ",\"sweep_ms\":" + std::to_string(figures.sweep.count()) +
                       ",\"tcp_ms\":" + std::to_string(figures.tcpChecks.count()) +
                       ",\"tcp_threads\":" + std::to_string(figures.tcpCheckThreads) +
                       ",\"alert\":" + (changed.empty() ? "false" : "true") + ",\"hosts\":[";
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const bool hostChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        json += std::string(i ? "," : "") +
                "{\"address\":" + JsonString(FormatDotted(hosts[i].record.address)) +
                ",\"name\":" + JsonString(hosts[i].record.name) +
                ",\"state\":" + JsonString(StateText(hosts[i].state)) +
                ",\"changed\":" + (hostChanged ? "true" : "false") + "}";
    }
    return json + "]}";
}

void PrintCycle(int cycle, const std::vector<MonitoredHost>& hosts,
                const std::vector<std::size_t>& changed, const CycleFigures& figures) {
    std::printf("Cycle %d: %lld ms (sweep %lld ms, TCP checks %lld ms on %zu threads)%s\n", cycle,
                static_cast<long long>(figures.total.count()),
                static_cast<long long>(figures.sweep.count()),
                static_cast<long long>(figures.tcpChecks.count()), figures.tcpCheckThreads,
                changed.empty() ? "" : " - ALERT");
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        const bool hostChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
        std::printf("  %-8s %s%s\n", StateText(hosts[i].state), Shown(hosts[i]).c_str(),
                    hostChanged ? "  (changed)" : "");
    }
    std::fflush(stdout);
}

}  // namespace

int RunWatchCommand(const WatchOptions& o) {
    if (std::string problem = CheckAlertOptions(o.alerts); !problem.empty()) {
        std::fprintf(stderr, "vantorix-cli: %s\n", problem.c_str());
        return kExitBadArguments;
    }
    MetricsOutputs metrics;
    if (!metrics.Open(o.metrics))
        return kExitFailure;
    std::vector<MonitoredHost> hosts;
    AlertChoices alertChoices;
    if (o.hosts.empty()) {
        if (!o.home.empty())
            ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
        const auto folder = PrepareApplicationFolder();
        if (!folder) {
            std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
            return kExitFailure;
        }
        const HostListRead read = ReadHostListFile(folder.value() / kHostListFileName);
        if (read.error)
            std::fprintf(stderr, "vantorix-cli: %s\n", read.Describe().c_str());
        for (const auto& record : read.hosts)
            hosts.push_back({record, HostState::Down, std::nullopt});
        const auto alertsPath = folder.value() / kHostorixAlertChoicesFile;
        const AlertChoicesRead alertsRead = ReadAlertChoicesFile(alertsPath);
        for (const std::string& problem : alertsRead.problems)
            std::fprintf(stderr, "vantorix-cli: %s: %s\n", alertsPath.c_str(), PrintableText(problem).c_str());
        alertChoices = alertsRead.choices;
    } else {
        for (const auto& record : o.hosts)
            hosts.push_back({record, HostState::Down, std::nullopt});
    }

    AlertChannels alerts(HostorixAlertSource(), [](const std::string& text) {
        std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(text).c_str());
    });
    // A secret file of the options that cannot be read stops the run; one of the window's file
    // is said, and that channel stays off.
    if (const auto problems = alerts.Start(MergeAlertChoices(alertChoices, o.alerts)); !problems.empty()) {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "vantorix-cli: %s\n", PrintableText(problem).c_str());
        if (o.alerts.choices.Any()) return kExitBadArguments;
    }

    CycleWaiter waiter;
    auto monitor = HostMonitor::Open(waiter, static_cast<std::uint16_t>(o.udpPort));
    if (!monitor && o.udpPort != 0 && monitor.error().kind == SocketErrorKind::AddressInUse) {
        // A Hostorix window (or another watch) holds the fixed port. The closed-port answers come
        // back to whichever port asked, so a port the system picks serves as well.
        if (auto any = HostMonitor::Open(waiter, 0)) {
            std::fprintf(stderr,
                         "vantorix-cli: UDP port %d is in use by another program: using port %u "
                         "instead\n",
                         o.udpPort, static_cast<unsigned>(LocalPort(any.value()->udpSocket())));
            monitor = std::move(any);
        }
    }
    if (!monitor) {
        std::fprintf(stderr, "vantorix-cli: %s\n", DescribeSocketError(monitor.error()).c_str());
        return monitor.error().kind == SocketErrorKind::PermissionDenied ? kExitNoRawSockets
                                                                         : kExitFailure;
    }
    monitor.value()->SetHosts(std::move(hosts));
    const std::stop_token stop = InterruptToken();
    // A stop signal ends the running cycle at once; a cycle cut short is not printed, as its
    // hosts were not all checked.
    HostMonitor& watch = *monitor.value();
    const OnInterrupt haltCycle([&watch] { watch.Halt(); });
    HostWatchTally tally;
    for (int cycle = 1; cycle <= o.cycles && !stop.stop_requested(); ++cycle) {
        monitor.value()->StartCycle(std::chrono::seconds(o.timeoutSeconds));
        const std::vector<std::size_t> changed = waiter.Wait();
        monitor.value()->WaitForCycle();
        if (stop.stop_requested())
            break;
        const auto now = monitor.value()->Hosts();
        alerts.Deliver(HostAlertNews(now, changed, static_cast<std::int64_t>(std::time(nullptr))));
        if (metrics.wanted()) {
            tally = {tally.cycles + 1, static_cast<std::int64_t>(std::time(nullptr)),
                     monitor.value()->LastCycle()};
            metrics.Publish(HostMetricsText(now, tally));
        }
        if (o.json) {
            std::puts(CycleJson(cycle, now, changed, monitor.value()->LastCycle()).c_str());
            std::fflush(stdout);
        } else {
            PrintCycle(cycle, now, changed, monitor.value()->LastCycle());
        }
        if (cycle < o.cycles)
            SleepFor(std::chrono::seconds(o.intervalSeconds), stop);
    }
    if (!stop.stop_requested()) metrics.ServeLastUntilScraped(std::chrono::seconds(o.intervalSeconds));
    if (stop.stop_requested()) {
        std::fprintf(stderr, "vantorix-cli: stopped\n");
        return kExitInterrupted;
    }
    return kExitDone;
}

namespace {

class CriteriaPrinter : public CriteriaObserver {
public:
    void CriterionFound(const std::string& row) override { rows.push_back(row); }
    void PortTried() override { ++tried; }
    void FirstStepsEnded(const std::string& found) override { name = found; }
    std::vector<std::string> rows;
    std::size_t tried = 0;
    std::string name;
};

}  // namespace

int RunCriteriaCommand(const CriteriaOptions& o) {
    const std::string& target = o.target;
    const auto address = ForwardLookup(target);
    if (!address) {
        std::fprintf(stderr, "vantorix-cli: This is not a valid host! (%s)\n",
                     PrintableText(target).c_str());
        return kExitFailure;
    }
    if (!o.home.empty())
        ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
    const auto folder = PrepareApplicationFolder();
    if (!folder) {
        std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
        return kExitFailure;
    }
    const ServicesRead services = ReadServicesFile(folder.value() / kServicesFileName);
    if (services.error) std::fprintf(stderr, "vantorix-cli: %s\n", services.Describe().c_str());
    auto udp = OpenUdpBound(static_cast<std::uint16_t>(o.udpPort), true);
    if (!udp) {
        std::fprintf(stderr, "vantorix-cli: %s\n", DescribeSocketError(udp.error()).c_str());
        return kExitFailure;
    }
    const std::stop_token stop = InterruptToken();
    CriteriaPrinter printer;
    RunCriteriaScan(*address, target, services.entries, udp.value(), {}, printer, stop);
    const std::vector<std::uint16_t> ports = PortsOfCriteria(printer.rows);
    if (o.json) {
        std::string out = "{\"address\":" + JsonString(FormatDotted(*address)) +
                          ",\"name\":" + JsonString(printer.name) +
                          ",\"tried\":" + std::to_string(printer.tried) + ",\"criteria\":[";
        for (std::size_t i = 0; i < printer.rows.size(); ++i)
            out += (i ? "," : "") + JsonString(printer.rows[i]);
        out += "],\"ports\":[";
        for (std::size_t i = 0; i < ports.size(); ++i)
            out += (i ? "," : "") + std::to_string(ports[i]);
        std::puts((out + "]}").c_str());
    } else {
        std::printf("Host %s (%s), %zu TCP ports tried\n", FormatDotted(*address).c_str(),
                    printer.name.empty() ? "-" : PrintableText(printer.name).c_str(),
                    printer.tried);
        for (const std::string& row : printer.rows)
            std::printf("  [x] %s\n", PrintableText(row).c_str());
    }
    return stop.stop_requested() ? kExitInterrupted : kExitDone;
}

}  // namespace vtx::cli
