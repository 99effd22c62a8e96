#include "host_report.h"

#include <algorithm>

#include "cli_output.h"
#include "common/raw_icmp_helper.h"
#include "common/utf8_text.h"

namespace vtx::cli {

void HostReportView::PingResult(int index, std::optional<std::uint32_t> rttMs) {
    std::lock_guard lock(mutex_);
    if (index >= 0 && index < 4) report_.pings[static_cast<std::size_t>(index)] = rttMs;
    report_.pinged = true;
}

void HostReportView::OsDecided(HostOs, const std::string& text) {
    std::lock_guard lock(mutex_);
    report_.os = text;
}

void HostReportView::NamesFound(const std::vector<NameRow>& rows) {
    std::lock_guard lock(mutex_);
    report_.names = rows;
}

void HostReportView::HardwareFound(const std::string& mac, const std::string& maker) {
    std::lock_guard lock(mutex_);
    report_.mac = mac;
    report_.vendor = maker;
}

void HostReportView::TraceRowAdded(std::size_t index, const TraceHop& hop) {
    std::lock_guard lock(mutex_);
    if (report_.trace.size() <= index) report_.trace.resize(index + 1);
    report_.trace[index].hop = hop;
    if (hop.silent) report_.trace[index].name = "...";
}

void HostReportView::TraceRowNamed(std::size_t index, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (index < report_.trace.size()) report_.trace[index].name = name;
}

void HostReportView::TraceEnded(const TraceOutcome& outcome) {
    std::lock_guard lock(mutex_);
    report_.traceReached = outcome.reached;
}

void HostReportView::PortOpen(const OpenPort& row) {
    std::lock_guard lock(mutex_);
    const auto at = std::upper_bound(report_.ports.begin(), report_.ports.end(), row.port,
                                     [](int port, const OpenPort& p) { return port < p.port; });
    report_.ports.insert(at, row);
}

void HostReportView::RawSocketsUnavailable() {
    std::lock_guard lock(mutex_);
    report_.rawSocketsUnavailable = true;
}

namespace {

std::string PingText(const std::optional<std::uint32_t>& rtt) {
    return rtt ? std::to_string(*rtt) + " ms" : "timeout";
}

std::string ServerStatus(const NbtSummary& s) { return s.fileServer ? "Attivo" : "Inattivo"; }

// Outside text for a terminal: control characters shown as '?'.
std::string Shown(const std::string& text) { return PrintableText(text); }

// A banner for a terminal: the CR that ends its line is the line end, not a character of it
// (the banner itself, and the JSON, keep it as received).
std::string ShownBanner(std::string text) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return Shown(text);
}

}  // namespace

void PrintHostText(std::FILE* out, const HostReport& r, const HostReportParts& parts) {
    std::fprintf(out, "Host %s\n", r.address.c_str());
    if (parts.pings) {
        std::fprintf(out, "Round Trip Time:");
        for (const auto& p : r.pings) std::fprintf(out, "  %s", PingText(p).c_str());
        std::fprintf(out, "\nSist. Op.: %s\n", Shown(r.os).c_str());
    }
    if (parts.names) {
        std::fprintf(out, "HostName:\n");
        for (const auto& n : r.names) std::fprintf(out, "  %-16s %s\n", n.type.c_str(), Shown(n.value).c_str());
    }
    if (parts.pings && !r.mac.empty()) {
        std::fprintf(out, "MAC: %s%s\n", r.mac.c_str(), r.vendor.empty() ? "" : (" " + Shown(r.vendor)).c_str());
    }
    if (parts.netbios) {
        std::fprintf(out, "NetBios:\n");
        if (r.netbios) {
            std::fprintf(out, "  %-14s %s\n  %-14s %s\n  %-14s %s\n", "Computer Name",
                         Shown(r.netbios->name).c_str(), "User Name", Shown(r.netbios->user).c_str(),
                         "Server Status", ServerStatus(*r.netbios).c_str());
        } else {
            std::fprintf(out, "  %-14s %s\n", "Stato", "Inattivo");
        }
    }
    if (parts.trace) {
        std::fprintf(out, "TraceRoute:\n");
        for (const auto& h : r.trace) {
            std::fprintf(out, "  %-4s %-15s %-32s %s\n", TraceCaption(h.hop).c_str(), TraceAddressText(h.hop).c_str(),
                         Shown(h.name).c_str(), TraceTimeText(h.hop).c_str());
        }
    }
    if (parts.ports) {
        std::fprintf(out, "Servizi Attivi:\n");
        for (const auto& p : r.ports) {
            std::fprintf(out, "  %-6s %-12s %s", p.portText.c_str(), Shown(p.service).c_str(),
                         Shown(p.description).c_str());
            if (p.banner) std::fprintf(out, "  [%s]", ShownBanner(*p.banner).c_str());
            std::fprintf(out, "\n");
        }
    }
    if (r.rawSocketsUnavailable) {
        std::fprintf(out,
                     "(no raw ICMP socket: pings and traceroute need CAP_NET_RAW, which only "
                     "the helper holds; grant it with: sudo setcap cap_net_raw+ep %s)\n",
                     RawIcmpHelperPath().c_str());
    }
}

void PrintHostJson(std::FILE* out, const HostReport& r, const HostReportParts& parts) {
    std::string json = "{\"address\":" + JsonString(r.address);
    if (parts.pings) {
        json += ",\"pings\":[";
        for (std::size_t i = 0; i < r.pings.size(); ++i) {
            json += (i ? "," : "") + (r.pings[i] ? std::to_string(*r.pings[i]) : std::string("null"));
        }
        json += "],\"os\":" + JsonString(r.os);
        json += ",\"mac\":" + (r.mac.empty() ? std::string("null") : JsonString(r.mac));
        json += ",\"vendor\":" + (r.vendor.empty() ? std::string("null") : JsonString(r.vendor));
    }
    if (parts.names) {
        json += ",\"names\":[";
        for (std::size_t i = 0; i < r.names.size(); ++i) {
            const auto& n = r.names[i];
            json += std::string(i ? "," : "") + "{\"type\":" + JsonString(n.type) + ",\"value\":" + JsonString(n.value) +
                    ",\"found\":" + (n.found ? "true" : "false") + "}";
        }
        json += "]";
    }
    if (parts.netbios) {
        json += ",\"netbios\":";
        json += r.netbios ? "{\"computerName\":" + JsonString(r.netbios->name) + ",\"userName\":" +
                                JsonString(r.netbios->user) + ",\"server\":" +
                                (r.netbios->fileServer ? "true" : "false") + "}"
                          : std::string("null");
    }
    if (parts.trace) {
        json += ",\"trace\":[";
        for (std::size_t i = 0; i < r.trace.size(); ++i) {
            const auto& h = r.trace[i];
            json += std::string(i ? "," : "") + "{\"hop\":" + JsonString(TraceCaption(h.hop)) + ",\"address\":" +
                    (h.hop.silent ? std::string("null") : JsonString(TraceAddressText(h.hop))) +
                    ",\"name\":" + JsonString(h.name) + ",\"ms\":" +
                    (h.hop.silent ? std::string("null") : std::to_string(h.hop.elapsedMs)) + "}";
        }
        json += "],\"reached\":";
        json += r.traceReached ? "true" : "false";
    }
    if (parts.ports) {
        json += ",\"ports\":[";
        for (std::size_t i = 0; i < r.ports.size(); ++i) {
            const auto& p = r.ports[i];
            json += std::string(i ? "," : "") + "{\"port\":" + std::to_string(p.port) + ",\"service\":" +
                    JsonString(p.service) + ",\"description\":" + JsonString(p.description) + ",\"banner\":" +
                    (p.banner ? JsonString(*p.banner) : std::string("null")) + "}";
        }
        json += "]";
    }
    json += "}\n";
    std::fputs(json.c_str(), out);
}

}  // namespace vtx::cli
