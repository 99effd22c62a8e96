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

struct HostOptions {
    std::string target;
    std::string home;
    bool json = false;
    bool ports = true;
    bool trace = true;
};

std::optional<HostOptions> Parse(const std::vector<std::string>& args, bool portsOnly, std::string& error) {
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--format" && hasValue) {
            const std::string& f = args[++i];
            if (f != "text" && f != "json") {
                error = "--format takes text or json";
                return std::nullopt;
            }
            o.json = f == "json";
        } else if (a == "--home" && hasValue) {
            o.home = args[++i];
        } else if (a == "--no-ports" && !portsOnly) {
            o.ports = false;
        } else if (a == "--no-trace" && !portsOnly) {
            o.trace = false;
        } else if (!a.empty() && a[0] != '-' && o.target.empty()) {
            o.target = a;
        } else {
            error = "unexpected argument '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.target.empty()) {
        error = "no host given";
        return std::nullopt;
    }
    return o;
}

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

int RunHostCommand(const std::vector<std::string>& args, bool portsOnly) {
    std::string error;
    const auto options = Parse(args, portsOnly, error);
    if (!options) {
        std::fprintf(stderr, "vantorix-cli: %s (see vantorix-cli --help)\n", error.c_str());
        return kExitBadArguments;
    }
    const auto address = Resolve(options->target);
    if (!address) {
        std::fprintf(stderr, "vantorix-cli: %s is not a valid host\n", PrintableText(options->target).c_str());
        return kExitFailure;
    }
    if (!options->home.empty()) ::setenv("VANTORIX_HOME", options->home.c_str(), 1);
    HostAnalysisSettings settings;
    const NetworkSettings network;
    settings.pingTimeoutMs = network.pingTimeoutMs;
    settings.pingCount = network.pingCount;
    settings.pingPauseMs = network.pingPauseMs;
    settings.trace = !portsOnly && options->trace;
    settings.ports = options->ports;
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
    if (options->json) {
        PrintHostJson(stdout, report, parts);
    } else {
        PrintHostText(stdout, report, parts);
    }
    if (Interrupted()) return kExitInterrupted;
    if (report.rawSocketsUnavailable && !portsOnly) return kExitNoRawSockets;
    return kExitDone;
}

}  // namespace vtx::cli
