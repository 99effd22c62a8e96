#include "host_command.h"

#include <netdb.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "common/app_folder.h"
#include "common/services_file.h"
#include "common/utf8_text.h"
#include "engine/settings.h"
#include "cli_signals.h"
#include "host_report.h"
#include "hosttools/netbios_query.h"
#include "scan_command.h"

namespace vtx::cli {

namespace {

// A dotted address as it stands, or the first IPv4 address of a host name.
std::optional<Ipv4> Resolve(const std::string& target) {
    if (const auto dotted = ParseDotted(target)) return dotted;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(target.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const Ipv4 address = FromNetworkOrder(in->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return address;
}

}  // namespace

int RunHostCommand(const HostOptions& o, bool portsOnly) {
    const auto address = Resolve(o.target);
    if (!address) {
        std::fprintf(stderr, "vantorix-cli: %s is not a valid host\n", PrintableText(o.target).c_str());
        return kExitFailure;
    }
    if (!o.home.empty()) ::setenv("VANTORIX_HOME", o.home.c_str(), 1);
    HostAnalysisSettings settings;
    const NetworkSettings network;
    settings.pingTimeoutMs = network.pingTimeoutMs;
    settings.pingCount = network.pingCount;
    settings.pingPauseMs = network.pingPauseMs;
    settings.trace = !portsOnly && o.trace;
    settings.ports = o.ports;
    if (settings.ports) {
        std::vector<std::string> warnings;
        const auto folder = PrepareApplicationFolder(&warnings);
        if (!folder) {
            std::fprintf(stderr, "vantorix-cli: %s\n", folder.error().c_str());
            return kExitFailure;
        }
        ServicesRead services = ReadServicesFile(folder.value() / kServicesFileName);
        if (services.error) std::fprintf(stderr, "vantorix-cli: %s\n", services.Describe().c_str());
        settings.services = std::move(services.entries);
    }

    HostReport report;
    report.address = FormatDotted(*address);
    HostReportView view(report);
    HostAnalysis analysis(view);
    // A stop signal stops the analysis; what was found so far is printed.
    const OnInterrupt stopAnalysis([&analysis] { analysis.RequestStop(); });
    if (portsOnly) {
        analysis.StartPortsOnly(*address, settings);
    } else {
        analysis.Start(*address, settings);
    }
    if (!portsOnly) {
        report.netbios = QueryNetbiosStatus(*address, 2 * settings.pingTimeoutMs, InterruptToken());
    }
    analysis.Wait();

    HostReportParts parts;
    if (portsOnly) parts = {false, false, false, false, true};
    parts.trace = settings.trace;
    parts.ports = settings.ports;
    if (o.json) {
        PrintHostJson(stdout, report, parts);
    } else {
        PrintHostText(stdout, report, parts);
    }
    if (Interrupted()) return kExitInterrupted;
    if (report.rawSocketsUnavailable && !portsOnly) return kExitNoRawSockets;
    return kExitDone;
}

}  // namespace vtx::cli
