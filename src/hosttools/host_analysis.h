#pragma once
// The analysis of one host that the host-details window shows and `vantorix-cli host` prints:
// four pings with the operating-system test, the names, the traceroute with a name for every
// hop, and the port scan. Each part runs on its own thread; every call of the view comes from
// one of them. Stopping is cooperative: every part ends within 200 ms, adds nothing after it
// was stopped, and holds no lock when it ends.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/address.h"
#include "common/resolve.h"
#include "common/services_file.h"
#include "hosttools/host_names.h"
#include "hosttools/host_probes.h"
#include "hosttools/port_scan.h"

namespace vtx {

class HostAnalysisView : public PortScanObserver {
public:
    virtual void PingResult(int index, std::optional<std::uint32_t> rttMs) = 0;
    // The operating-system label: "WINDOWS", "NON WINDOWS", or the name in a server's banner.
    virtual void OsDecided(HostOs os, const std::string& text) = 0;
    virtual void NamesFound(const std::vector<NameRow>& rows) = 0;
    virtual void TraceStarted() = 0;
    virtual void TraceRowAdded(std::size_t index, const TraceHop& hop) = 0;
    // The name of a row's address, "-" when it has none.
    virtual void TraceRowNamed(std::size_t index, const std::string& name) = 0;
    virtual void TraceEnded(const TraceOutcome& outcome) = 0;
    virtual void PortScanStarted(std::size_t entries) = 0;
    virtual void PortScanEnded(bool completed) = 0;
    // The raw ICMP socket could not be opened (pings and traceroute need CAP_NET_RAW).
    virtual void RawSocketsUnavailable() {}
    // After the pings, for a host on the LAN: its hardware address and maker ("" when no list
    // names one; "amministrato localmente" for a locally administered address).
    virtual void HardwareFound(const std::string& /*mac*/, const std::string& /*maker*/) {}

    // From the port scan: the operating system is passed on through OsDecided.
    void ServerOs(const std::string&) final {}
};

struct HostAnalysisSettings {
    std::uint32_t pingTimeoutMs = 1000;
    std::uint32_t pingCount = 2;
    std::uint32_t pingPauseMs = 10;
    bool ports = true;
    bool trace = true;
    std::vector<ServiceEntry> services;
    NameLookup reverseLookup = ReverseLookup;  // the traceroute rows' names
};

class HostAnalysis {
public:
    explicit HostAnalysis(HostAnalysisView& view) : view_(view) {}
    ~HostAnalysis() { StopAll(); }
    HostAnalysis(const HostAnalysis&) = delete;
    HostAnalysis& operator=(const HostAnalysis&) = delete;

    // Stops whatever runs, then starts every part for the address.
    void Start(Ipv4 address, const HostAnalysisSettings& settings);
    // The port scan alone (`vantorix-cli ports`).
    void StartPortsOnly(Ipv4 address, const HostAnalysisSettings& settings);
    // Stops every part and waits for its thread.
    void StopAll();
    // Asks every part to stop without waiting (safe from any thread).
    void RequestStop();
    // Waits until every part has ended (the CLI; not together with StopAll).
    void Wait();

    void StopPortScan();
    void RestartPortScan();
    // Stops the traceroute and every name lookup of its rows; the rows stay.
    void StopTrace();
    void RestartTrace();

    bool portScanRunning() const { return portScanRunning_; }
    bool traceRunning() const { return traceRunning_; }
    Ipv4 address() const { return address_; }

private:
    class ScanRelay;
    void StartPing();
    void StartNames();
    void StartTrace();
    void StartPortScan();
    void StopResolvers();
    void ResolveRow(std::size_t index, Ipv4 hop);
    // Starts a part's thread and keeps it in its slot (under partsMutex_, which RequestStop
    // takes from other threads).
    template <class F>
    void Launch(std::jthread& slot, F work);

    HostAnalysisView& view_;
    HostAnalysisSettings settings_;
    Ipv4 address_ = 0;
    OsTest os_;
    std::atomic<bool> portScanRunning_{false};
    std::atomic<bool> traceRunning_{false};
    std::mutex partsMutex_;  // the four slots, while one is filled or asked to stop
    std::jthread ping_;
    std::jthread names_;
    std::jthread trace_;
    std::jthread ports_;
    std::mutex resolversMutex_;
    std::vector<std::jthread> resolvers_;
};

}  // namespace vtx
