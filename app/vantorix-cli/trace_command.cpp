#include "trace_command.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "cli_output.h"
#include "cli_signals.h"
#include "common/resolve.h"
#include "common/socket.h"
#include "common/utf8_text.h"
#include "engine/settings.h"
#include "hosttools/hop_monitor.h"
#include "hosttools/host_probes.h"
#include "scan_command.h"

namespace vtx::cli {

namespace {

struct Hop {
    TraceHop hop;
    std::string name = "-";
    HopStats stats;
};

std::string Ms(const std::optional<std::uint32_t>& v) { return v ? std::to_string(*v) : "-"; }

void PrintText(const std::string& address, const std::vector<Hop>& hops, bool reached) {
    std::printf("TraceRoute Avanzato su: %s%s\n", address.c_str(), reached ? "" : " (not reached)");
    std::printf("%-4s %-15s %-30s %6s %6s %6s %6s %6s\n", "HOP", "Indirizzo IP", "HostName", "Last", "Min", "Max",
                "Avg", "Loss");
    for (const Hop& h : hops) {
        if (h.hop.silent) {
            std::printf("%-4s %-15s %-30s %6s %6s %6s %6s %6s\n", TraceCaption(h.hop).c_str(), "...", "...", "-", "-",
                        "-", "-", "-");
            continue;
        }
        const bool any = h.stats.answered > 0;
        std::printf("%-4s %-15s %-30s %6s %6s %6s %6s %6u\n", TraceCaption(h.hop).c_str(),
                    TraceAddressText(h.hop).c_str(), PrintableText(h.name).c_str(), Ms(h.stats.last).c_str(),
                    any ? std::to_string(h.stats.minimum).c_str() : "-",
                    any ? std::to_string(h.stats.maximum).c_str() : "-",
                    any ? std::to_string(h.stats.average).c_str() : "-", h.stats.lost);
    }
}

void PrintJson(const std::string& address, const std::vector<Hop>& hops, bool reached) {
    std::string json = "{\"address\":" + JsonString(address) + ",\"reached\":" + (reached ? "true" : "false") +
                       ",\"hops\":[";
    for (std::size_t i = 0; i < hops.size(); ++i) {
        const Hop& h = hops[i];
        const bool any = h.stats.answered > 0;
        auto num = [](bool ok, std::uint32_t v) { return ok ? std::to_string(v) : std::string("null"); };
        json += std::string(i ? "," : "") + "{\"hop\":" + JsonString(TraceCaption(h.hop)) + ",\"address\":" +
                (h.hop.silent ? "null" : JsonString(TraceAddressText(h.hop))) + ",\"name\":" + JsonString(h.name) +
                ",\"last\":" + num(h.stats.last.has_value(), h.stats.last.value_or(0)) + ",\"min\":" +
                num(any, h.stats.minimum) + ",\"max\":" + num(any, h.stats.maximum) + ",\"avg\":" +
                num(any, h.stats.average) + ",\"answered\":" + std::to_string(h.stats.answered) + ",\"loss\":" +
                std::to_string(h.stats.lost) + "}";
    }
    std::puts((json + "]}").c_str());
}

}  // namespace

int RunTraceCommand(const TraceOptions& o) {
    const std::string& target = o.target;
    const int seconds = o.seconds;
    const bool json = o.json;
    const auto address = ParseDotted(target);
    if (!address) return kExitBadArguments;
    const NetworkSettings network;
    // A stop signal ends the watch early; what was measured is printed.
    const std::stop_token stop = InterruptToken();

    std::vector<Hop> hops;
    TraceSettings trace;
    trace.timeoutMs = network.pingTimeoutMs;
    trace.pingCount = network.pingCount;
    trace.startDelayMs = 0;
    const TraceOutcome outcome =
        RunTraceRoute(*address, trace, [&hops](const TraceHop& hop) { hops.push_back(Hop{hop, hop.silent ? "..." : "-", HopStats{}}); }, stop);
    if (!outcome.opened) {
        const auto raw = OpenRawIcmp(30);
        std::fprintf(stderr, "vantorix-cli: no raw ICMP socket: %s\n",
                     raw ? "the system refused it" : DescribeSocketError(raw.error()).c_str());
        return kExitNoRawSockets;
    }
    std::mutex mutex;
    {
        std::vector<std::jthread> monitors;
        for (std::size_t r = 0; r < hops.size(); ++r) {
            if (hops[r].hop.silent) continue;
            monitors.emplace_back([&, r](std::stop_token own) {
                if (auto name = LookUpUnlessStopped(ReverseLookup, hops[r].hop.address, own)) {
                    std::lock_guard lock(mutex);
                    hops[r].name = *name;
                }
                HopMonitorSettings settings;
                settings.timeoutMs = network.pingTimeoutMs;
                RunHopMonitor(*address, static_cast<int>(r), settings,
                              [&, r](const HopStats& s) {
                                  std::lock_guard lock(mutex);
                                  hops[r].stats = s;
                              },
                              own);
            });
        }
        std::stop_callback stopMonitors(stop, [&monitors] {
            for (auto& m : monitors) m.request_stop();
        });
        PauseFor(std::chrono::seconds(seconds));
    }  // the monitors are asked to stop and joined here
    std::lock_guard lock(mutex);
    if (json) {
        PrintJson(target, hops, outcome.reached);
    } else {
        PrintText(target, hops, outcome.reached);
    }
    return Interrupted() ? kExitInterrupted : kExitDone;
}

}  // namespace vtx::cli
