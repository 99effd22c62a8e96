#pragma once
// What the analysis of one host found, collected from its threads, and how the CLI prints it.

#include <array>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/netbios.h"
#include "hosttools/host_analysis.h"

namespace vtx::cli {

struct HostReport {
    std::string address;
    std::array<std::optional<std::uint32_t>, 4> pings{};
    bool pinged = false;
    std::string os = "...";
    std::vector<NameRow> names;
    std::string mac;     // empty: no hardware address known (behind a router)
    std::string vendor;  // empty: no list names its maker
    std::optional<NbtSummary> netbios;
    struct Hop {
        TraceHop hop;
        std::string name = "resolving...";
    };
    std::vector<Hop> trace;
    bool traceReached = false;
    std::vector<OpenPort> ports;  // in port order
    bool rawSocketsUnavailable = false;
};

// Collects the analysis' reports under a lock.
class HostReportView : public HostAnalysisView {
public:
    explicit HostReportView(HostReport& report) : report_(report) {}
    void PingResult(int index, std::optional<std::uint32_t> rttMs) override;
    void OsDecided(HostOs os, const std::string& text) override;
    void NamesFound(const std::vector<NameRow>& rows) override;
    void HardwareFound(const std::string& mac, const std::string& maker) override;
    void TraceStarted() override {}
    void TraceRowAdded(std::size_t index, const TraceHop& hop) override;
    void TraceRowNamed(std::size_t index, const std::string& name) override;
    void TraceEnded(const TraceOutcome& outcome) override;
    void PortScanStarted(std::size_t) override {}
    void PortScanEnded(bool) override {}
    void PortTried(std::size_t) override {}
    void PortOpen(const OpenPort& row) override;
    void RawSocketsUnavailable() override;

private:
    std::mutex mutex_;
    HostReport& report_;
};

struct HostReportParts {
    bool pings = true;
    bool names = true;
    bool netbios = true;
    bool trace = true;
    bool ports = true;
};

void PrintHostText(std::FILE* out, const HostReport& report, const HostReportParts& parts);
void PrintHostJson(std::FILE* out, const HostReport& report, const HostReportParts& parts);

}  // namespace vtx::cli
