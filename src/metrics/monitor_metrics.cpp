#include "metrics/monitor_metrics.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "common/address.h"
#include "common/update_check.h"
#include "engine/classify.h"
#include "hwaddr/mac_column.h"
#include "metrics/exposition.h"

namespace vtx {

namespace {

constexpr std::size_t kBytesPerNode = 560;  // a node's samples, as room to reserve

// A column's text as a label: "-" (nothing known) becomes the empty value, which is how the
// format says that a label has none.
std::string_view Known(const std::string& text) {
    return text == text::kNone ? std::string_view() : std::string_view(text);
}

// A distance that holds a count: the same LAN, or a number of hops ("?" and "-" do not). The
// text is a count exactly when it is what the engine writes for the count it reads as.
bool HasHopCount(const std::string& distance) {
    return DistanceText(HopsFromText(distance)) == distance;
}

std::string RangeText(const ScanRange& range) {
    return FormatDotted(range.first) + "-" + FormatDotted(range.last());
}

double Seconds(std::uint64_t ms) { return static_cast<double>(ms) / 1000.0; }

// The rows that get series of their own.
std::vector<const NodeRow*> RowsWithSeries(const ScanEngine& engine, NodeSeries which) {
    std::vector<const NodeRow*> rows;
    rows.reserve(which == NodeSeries::All ? engine.nodes.size() : 0);
    for (std::size_t i = 0; i < engine.nodes.size(); ++i) {
        const NodeRow& row = engine.nodes.row(i);
        if (which == NodeSeries::All || row.texts[kColTrap] == text::kOn) rows.push_back(&row);
    }
    return rows;
}

void WriteNodes(ExpositionWriter& out, const ScanEngine& engine, std::string_view profile, NodeSeries which) {
    const std::vector<const NodeRow*> rows = RowsWithSeries(engine, which);
    out.Reserve(rows.size() * kBytesPerNode);
    // One series per node whose labels never change, so that a new name, hardware address or
    // route does not start another; what describes the node is in vantorix_node_info.
    out.Family("vantorix_node_up", MetricType::Gauge,
               "1 when the node answered in the last completed cycle, 0 when it did not.");
    for (const NodeRow* each : rows) {
        const NodeRow& row = *each;
        out.Sample("vantorix_node_up", {{"profile", profile}, {"address", row.caption}},
                   row.texts[kColStato] == text::kOnline ? 1 : 0);
    }
    out.Family("vantorix_node_info", MetricType::Gauge,
               "Always 1: what is known of the node, as labels (join on profile and address).");
    for (const NodeRow* each : rows) {
        const NodeRow& row = *each;
        const MacColumnParts mac = SplitMacColumn(row.texts[kColMac]);
        out.Sample("vantorix_node_info",
                   {{"profile", profile},
                    {"address", row.caption},
                    {"hostname", Known(row.texts[kColHostName])},
                    {"netbios", Known(row.texts[kColNbtName])},
                    {"os", Known(row.texts[kColSistOp])},
                    {"distance", Known(row.texts[kColDistanza])},
                    {"mac", mac.mac},
                    {"vendor", mac.vendor}},
                   1);
    }
    out.Family("vantorix_node_hops", MetricType::Gauge,
               "Routers between this system and the node (0 on the same LAN).");
    for (const NodeRow* each : rows) {
        const NodeRow& row = *each;
        if (!HasHopCount(row.texts[kColDistanza])) continue;
        out.Sample("vantorix_node_hops", {{"profile", profile}, {"address", row.caption}},
                   HopsFromText(row.texts[kColDistanza]));
    }
    out.Family("vantorix_node_trapped", MetricType::Gauge,
               "1 when the node's changes are trapped (reported and alerted), 0 when not.");
    for (const NodeRow* each : rows) {
        const NodeRow& row = *each;
        out.Sample("vantorix_node_trapped", {{"profile", profile}, {"address", row.caption}},
                   row.texts[kColTrap] == text::kOn ? 1 : 0);
    }
    out.Family("vantorix_node_last_seen_timestamp_seconds", MetricType::Gauge,
               "When the node last answered during this run, in seconds since 1970 (absent until it does).");
    for (const NodeRow* each : rows) {
        const auto seen = engine.lastSeen.find(each->record.ip);
        if (seen == engine.lastSeen.end()) continue;
        out.Sample("vantorix_node_last_seen_timestamp_seconds", {{"profile", profile}, {"address", each->caption}},
                   static_cast<double>(seen->second));
    }
    out.Family("vantorix_node_echo_rtt_seconds", MetricType::Gauge,
               "Round-trip time of the node's answer to the last completed cycle's echo request "
               "(absent when it did not answer).");
    for (const NodeRow* each : rows) {
        if (each->texts[kColStato] != text::kOnline) continue;
        const auto took = engine.lastRoundTrip.find(each->record.ip);
        if (took == engine.lastRoundTrip.end()) continue;
        out.Sample("vantorix_node_echo_rtt_seconds", {{"profile", profile}, {"address", each->caption}},
                   took->second);
    }
}

void WriteRanges(ExpositionWriter& out, const ScanEngine& engine, std::string_view profile) {
    out.Family("vantorix_range_nodes", MetricType::Gauge,
               "Nodes of the range by state: online, offline, and listed in all.");
    for (const ScanRange& range : engine.ranges) {
        const std::string name = RangeText(range);
        const std::pair<const char*, std::int32_t> states[] = {
            {"online", range.counters.online},
            {"offline", range.counters.offline},
            {"listed", range.counters.listed}};
        for (const auto& [state, count] : states) {
            out.Sample("vantorix_range_nodes",
                       {{"profile", profile}, {"range", name}, {"state", state}}, count);
        }
    }
}

void WriteChanges(ExpositionWriter& out, const ScanEngine& engine, std::string_view profile) {
    out.Family("vantorix_last_cycle_changes", MetricType::Gauge,
               "Nodes the last completed cycle found new, back online or gone offline.");
    const std::pair<const char*, std::size_t> changes[] = {
        {"new", engine.newList.size()},
        {"back_online", engine.backOnlineList.size()},
        {"gone_offline", engine.goneOfflineList.size()},
        {"mac_changed", engine.macChanges.size()}};
    for (const auto& [change, count] : changes) {
        out.Sample("vantorix_last_cycle_changes", {{"profile", profile}, {"change", change}},
                   static_cast<double>(count));
    }
    out.Family("vantorix_changes_total", MetricType::Counter,
               "Nodes the cycles found new, back online or gone offline, and hardware addresses that "
               "changed, since the start.");
    const std::pair<const char*, std::uint64_t> totals[] = {
        {"new", engine.newTotal.load()},
        {"back_online", engine.backOnlineTotal.load()},
        {"gone_offline", engine.goneOfflineTotal.load()},
        {"mac_changed", engine.macChangedTotal.load()}};
    for (const auto& [change, count] : totals) {
        out.Sample("vantorix_changes_total", {{"profile", profile}, {"change", change}}, static_cast<double>(count));
    }
}

void WriteCycle(ExpositionWriter& out, const ScanEngine& engine, const CycleTally& cycle,
                std::string_view profile) {
    const RefreshCycle::Phases& phases = cycle.phases;
    const MetricLabels labels = {{"profile", profile}};
    const SingleFigure figures[] = {
        {"vantorix_last_cycle_duration_seconds", MetricType::Gauge,
         "How long the last completed cycle took.", Seconds(cycle.durationMs)},
        {"vantorix_last_cycle_first_estimate_seconds", MetricType::Gauge,
         "The duration the last completed cycle estimated at its start.",
         Seconds(cycle.firstEstimateMs)},
        {"vantorix_last_cycle_discovery_seconds", MetricType::Gauge,
         "How long the last completed cycle's discovery of new nodes took.",
         Seconds(phases.discoveryMs)},
        {"vantorix_last_cycle_echo_requests", MetricType::Gauge,
         "Echo requests the last completed cycle sent.", static_cast<double>(phases.echoRequests)},
        {"vantorix_last_cycle_echo_replies", MetricType::Gauge,
         "Echo replies to the cycle's requests received during the last completed cycle.",
         static_cast<double>(phases.echoReplies)},
        {"vantorix_last_cycle_end_timestamp_seconds", MetricType::Gauge,
         "When the last completed cycle ended, in seconds since 1970.",
         static_cast<double>(engine.lastRefreshTime.load())},
        {"vantorix_cycles_total", MetricType::Counter, "Cycles completed since the start.",
         static_cast<double>(cycle.completed)},
        {"vantorix_echo_requests_total", MetricType::Counter,
         "Echo requests the cycles sent since the start.",
         static_cast<double>(engine.echoRequestsSent.load())},
        {"vantorix_echo_replies_total", MetricType::Counter,
         "Echo replies to the cycles' requests since the start.",
         static_cast<double>(engine.echoRepliesSeen.load())},
    };
    WriteFigures(out, figures, labels);
    out.Family("vantorix_trap_mail_total", MetricType::Counter,
               "Trap mails since the start, by result: sent, or failed (not sent).");
    out.Sample("vantorix_trap_mail_total", {{"profile", profile}, {"result", "sent"}},
               static_cast<double>(engine.trapMailsSent.load()));
    out.Sample("vantorix_trap_mail_total", {{"profile", profile}, {"result", "failed"}},
               static_cast<double>(engine.trapMailsFailed.load()));
}

}  // namespace

std::string BuildVersionText() {
    // 2.5035 is release 2.50, build 35: written as the package writes it, 2.50.35.
    const long whole = std::lround(kVantorixVersion * 10000);
    char text[24];
    std::snprintf(text, sizeof text, "%ld.%02ld.%ld", whole / 10000, whole / 100 % 100, whole % 100);
    return text;
}

void WriteBuildInfo(ExpositionWriter& out, std::string_view program, std::string_view profile) {
    out.Family("vantorix_build_info", MetricType::Gauge,
               "The program's version, as a label, with the run (scan or watch) and its profile.");
    out.Sample("vantorix_build_info",
               {{"version", BuildVersionText()}, {"program", program}, {"profile", profile}}, 1);
}

CycleTally TallyOf(const RefreshCycle& cycle) {
    return {cycle.lastDurationMs(), cycle.lastFirstEstimateMs(), cycle.lastPhases(),
            cycle.completedCycles()};
}

std::string MonitorMetricsText(ScanEngine& engine, const CycleTally& cycle, const std::string& profile,
                               NodeSeries nodes) {
    ExpositionWriter out;
    WriteBuildInfo(out, "scan", profile);
    {
        std::lock_guard lock(engine.vtxData);
        WriteNodes(out, engine, profile, nodes);
        WriteRanges(out, engine, profile);
        WriteChanges(out, engine, profile);
    }
    WriteCycle(out, engine, cycle, profile);
    return out.Take();
}

}  // namespace vtx
