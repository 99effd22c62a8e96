#include "hosttools/host_analysis.h"

#include "hwaddr/maker_registry.h"
#include "hwaddr/neighbour_table.h"

#include "common/utf8_text.h"
#include "hosttools/banner.h"

namespace vtx {

// Passes the scan's reports on, turning a server's operating system into the label's text.
class HostAnalysis::ScanRelay : public PortScanObserver {
public:
    ScanRelay(HostAnalysisView& view, OsTest& os) : view_(view), os_(os) {}
    void PortTried(std::size_t tried) override { view_.PortTried(tried); }
    void PortOpen(const OpenPort& row) override { view_.PortOpen(row); }
    void ServerOs(const std::string& os) override {
        os_.Override();
        view_.OsDecided(HostOs::FromServer, os);
    }
    void WorkersStarted() override { view_.WorkersStarted(); }

private:
    HostAnalysisView& view_;
    OsTest& os_;
};

void HostAnalysis::Start(Ipv4 address, const HostAnalysisSettings& settings) {
    StopAll();
    address_ = address;
    settings_ = settings;
    os_.Reset();
    StartPing();
    StartNames();
    if (settings_.trace) StartTrace();
    if (settings_.ports) StartPortScan();
}

void HostAnalysis::StartPortsOnly(Ipv4 address, const HostAnalysisSettings& settings) {
    StopAll();
    address_ = address;
    settings_ = settings;
    os_.Reset();
    StartPortScan();
}

template <class F>
void HostAnalysis::Launch(std::jthread& slot, F work) {
    std::jthread thread(std::move(work));
    std::lock_guard lock(partsMutex_);
    slot = std::move(thread);
}

void HostAnalysis::StopAll() {
    RequestStop();
    StopResolvers();
    for (std::jthread* t : {&ping_, &names_, &trace_, &ports_}) {
        if (t->joinable()) t->join();
    }
    StopResolvers();  // rows the traceroute added while it was stopping
}

void HostAnalysis::RequestStop() {
    {
        std::lock_guard lock(partsMutex_);
        for (std::jthread* t : {&ping_, &names_, &trace_, &ports_}) t->request_stop();
    }
    std::lock_guard lock(resolversMutex_);
    for (auto& r : resolvers_) r.request_stop();
}

void HostAnalysis::Wait() {
    for (std::jthread* t : {&ping_, &names_, &trace_, &ports_}) {
        if (t->joinable()) t->join();
    }
    std::vector<std::jthread> resolvers;
    {
        std::lock_guard lock(resolversMutex_);
        resolvers.swap(resolvers_);
    }
    for (auto& r : resolvers) r.join();
}

void HostAnalysis::StartPing() {
    Launch(ping_, [this](std::stop_token stop) {
        const bool opened = PingFourTimes(
            address_, settings_.pingTimeoutMs,
            [this](int index, std::optional<std::uint32_t> rtt, std::uint8_t code) {
                view_.PingResult(index, rtt);
                if (!rtt) return;
                if (const auto os = os_.Decide(PingRequestCode(index), code)) {
                    view_.OsDecided(*os, OsLabelText(*os));
                }
            },
            stop);
        if (!opened) view_.RawSocketsUnavailable();
        // The pings' answers taught the system the host's hardware address, when it is on the
        // LAN.
        if (const auto hardware = NeighbourHardware(address_); hardware && !stop.stop_requested()) {
            view_.HardwareFound(FormatHardwareAddress(*hardware), MakerText(SystemMakers(), *hardware));
        }
    });
}

void HostAnalysis::StartNames() {
    Launch(names_, [this](std::stop_token stop) {
        const Ipv4 address = address_;
        auto rows = RunUnlessStopped<std::vector<NameRow>>([address] { return LookUpHostNames(address); }, stop);
        if (!rows || stop.stop_requested()) return;
        view_.NamesFound(*rows);
    });
}

void HostAnalysis::StartTrace() {
    traceRunning_ = true;
    view_.TraceStarted();
    Launch(trace_, [this](std::stop_token stop) {
        TraceSettings settings;
        settings.timeoutMs = settings_.pingTimeoutMs;
        settings.pingCount = settings_.pingCount;
        std::size_t index = 0;
        const TraceOutcome outcome = RunTraceRoute(
            address_, settings,
            [&](const TraceHop& hop) {
                view_.TraceRowAdded(index, hop);
                if (!hop.silent) ResolveRow(index, hop.address);
                ++index;
            },
            stop);
        traceRunning_ = false;
        if (!outcome.opened && !stop.stop_requested()) view_.RawSocketsUnavailable();
        view_.TraceEnded(outcome);
    });
}

void HostAnalysis::ResolveRow(std::size_t index, Ipv4 hop) {
    std::lock_guard lock(resolversMutex_);
    resolvers_.emplace_back([this, index, hop, lookup = settings_.reverseLookup](std::stop_token stop) {
        const auto name = LookUpUnlessStopped(lookup, hop, stop);
        if (stop.stop_requested()) return;
        view_.TraceRowNamed(index, name ? PrintableText(*name) : std::string("-"));
    });
}

void HostAnalysis::StopResolvers() {
    std::vector<std::jthread> resolvers;
    {
        std::lock_guard lock(resolversMutex_);
        resolvers.swap(resolvers_);
    }
    for (auto& r : resolvers) r.request_stop();
    resolvers.clear();  // joins each: a stopped lookup returns at once
}

void HostAnalysis::StopTrace() {
    {
        std::lock_guard lock(partsMutex_);
        trace_.request_stop();
    }
    if (trace_.joinable()) trace_.join();
    StopResolvers();
}

void HostAnalysis::RestartTrace() {
    StopTrace();
    StartTrace();
}

void HostAnalysis::StartPortScan() {
    portScanRunning_ = true;
    view_.PortScanStarted(settings_.services.size());
    Launch(ports_, [this](std::stop_token stop) {
        ScanRelay relay(view_, os_);
        const bool completed = RunPortScan(address_, settings_.services,
                                           PortScanSettingsFor(settings_.pingPauseMs, settings_.pingTimeoutMs),
                                           relay, stop);
        portScanRunning_ = false;
        view_.PortScanEnded(completed);
    });
}

void HostAnalysis::StopPortScan() {
    {
        std::lock_guard lock(partsMutex_);
        ports_.request_stop();
    }
    if (ports_.joinable()) ports_.join();
}

void HostAnalysis::RestartPortScan() {
    StopPortScan();
    StartPortScan();
}

}  // namespace vtx
